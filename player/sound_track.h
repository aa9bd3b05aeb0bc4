#pragma once
// The file a section's sound track is unpacked into before the sound device
// plays it: the player's private temporary track in the window, a file in
// memory for the virtual clock.
#include <functional>
#include <memory>
#include <string>

namespace player {

class TrackFile {
public:
    virtual ~TrackFile() = default;
    // Creates or truncates the file for writing: a descriptor the caller closes,
    // or -1.
    virtual int openForWriting() = 0;
    // The path the sound device opens.
    virtual std::string path() const = 0;
};

// Made once, at the first section with sound; empty or returning null: no track
// can be written.
using TrackFactory = std::function<std::unique_ptr<TrackFile>()>;

}  // namespace player
