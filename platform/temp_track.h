#pragma once
// Where the player writes a section's unpacked sound track: the file "rcau.wav"
// in a folder private to the user and to this running player.
//
// The folder is a numbered slot ("0", "1", ...) in the per-user folder
// "recplay-<uid>" (mode 0700, owned by the user, not a link) in the temporary
// folder: $TMPDIR when it names a folder, else /tmp. Tests point $TMPDIR at a
// folder of their own. A player holds its slot by a lock for as long as it
// runs, so two players never write over each other's track, and the lowest
// slot whose player has ended is taken again: what stays behind is one track
// per player that ran at the same time.
//
// When the per-user folder is not safe to use (a link, not a folder, someone
// else's, open to others) or every slot is taken, the track goes to a fresh
// private folder of this player alone ("recplay-<uid>-XXXXXX"), which is removed
// with its track when the TempTrack goes, so that such folders never pile up.
#include <filesystem>
#include <optional>
#include <string>

namespace recplatform {

class TempTrack {
public:
    // Takes a free slot, or the fresh private folder described above. Empty when
    // no private folder can be made at all.
    static std::optional<TempTrack> acquire();

    TempTrack(TempTrack&&) noexcept;
    TempTrack& operator=(TempTrack&&) noexcept;
    TempTrack(const TempTrack&) = delete;
    TempTrack& operator=(const TempTrack&) = delete;
    ~TempTrack();  // releases the slot; the track stays for the next player to overwrite

    // The track's path, ".../rcau.wav".
    const std::filesystem::path& path() const { return path_; }

    // Creates or truncates the track without following links; a descriptor open
    // for writing (close-on-exec), or -1 (errno set). Anything but a regular file
    // found under the track's name is removed, never followed or written into.
    // May be called again for every track the player writes.
    int openForWriting() const;

    // For a program that must end at once (a second signal while it closes):
    // removes the track and the fresh private folder of every TempTrack alive
    // (a slot's folder stays for the next player). Async-signal-safe.
    static void removeFreshFoldersNow() noexcept;

private:
    TempTrack() = default;
    void release() noexcept;
    void forgetForSignals() noexcept;

    std::filesystem::path path_;
    int folderFd_ = -1;
    int lockFd_ = -1;  // -1 for a fresh folder of this player alone
};

}  // namespace recplatform
