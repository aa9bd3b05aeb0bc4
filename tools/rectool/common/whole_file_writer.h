#pragma once
// How every file rectool writes comes into being: under a temporary name in
// the output's own folder (OUT.partXXXXXX, so the rename can't cross file
// systems), flushed to disk, then renamed onto OUT. Readers see the old OUT or
// the new one, never part of one. A failure (a full disk, a quota, an I/O
// error, a folder that can't be written) leaves OUT as it was and throws
// FileError "cannot write OUT: <the system's reason>"; the temporary file is
// removed then, and on Ctrl+C, SIGTERM and SIGHUP too (interruption.h). Only
// SIGKILL or a crash can leave it behind, never a half-written OUT.
//
// An OUT that exists and is neither a file nor a folder (/dev/null, a pipe) is
// written in place: there is no file there to keep whole. A symbolic link is
// followed: the file it names is replaced, the link stays.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rectool/common/interruption.h"

namespace rectool {

class WholeFileWriter {
public:
    enum class Flush {
        Now,            // fsync before the rename: a lone output
        WithItsFolder,  // the folder it is in is synced at once before it is shown (a staging folder)
    };

    explicit WholeFileWriter(const std::string& out, Flush flush = Flush::Now);  // throws FileError
    // Removes the temporary file unless commit() put it in place.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    void write(std::string_view bytes);  // throws FileError
    void write(const std::vector<std::uint8_t>& bytes) {
        write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // The file being written, for a library that writes it by its name (FFmpeg).
    const std::string& path() const { return path_; }
    const std::string& out() const { return out_; }
    // The permissions OUT gets (else 0666 less the umask).
    void setMode(mode_t mode) { mode_ = mode; }
    // Flushes, closes and renames onto OUT; throws FileError, and the
    // temporary file is gone then.
    void commit();

private:
    [[noreturn]] void fail(int err) const;
    void discard();

    std::string out_;     // as asked for: what messages name
    std::string target_;  // what the rename replaces: OUT, or the file its link names
    std::string path_;
    Flush flush_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool committed_ = false;
    std::optional<mode_t> mode_;
    std::optional<RemovedOnSignal> onSignal_;
};

void writeWholeFile(const std::string& out, std::string_view bytes,
                    WholeFileWriter::Flush flush = WholeFileWriter::Flush::Now);  // throws FileError
inline void writeWholeFile(const std::string& out, const std::vector<std::uint8_t>& bytes,
                           WholeFileWriter::Flush flush = WholeFileWriter::Flush::Now) {
    writeWholeFile(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), flush);
}

// A file in OUT's folder with no name, for scratch space that nothing can
// leave behind, not even SIGKILL. Returns its descriptor; throws FileError
// naming OUT.
int openScratchFileBeside(const std::string& out);

}  // namespace rectool
