#pragma once
// Whether a file is a player file whose sections can be read, before any window
// is made: a file that is not gets one clear line and is never played. The
// recording read here is the one the window plays: the file is opened once.
#include <memory>
#include <string>

#include "format/recording.h"

namespace app {

using RecordingPtr = std::shared_ptr<const rec::Recording>;

// The recording of the file at `path`, every section's blocks read and
// checked; else one line saying what is wrong with it.
rec::Result<RecordingPtr> checkRecording(const std::string& path);

// What the running program's own file holds after the program itself.
struct OwnFile {
    enum class Kind {
        Plain,      // nothing: plain recplay, which plays the file it is given
        Recording,  // a readable recording: a self-playing program
        Damaged,    // bytes after the program that do not read as a recording
    } kind = Kind::Plain;
    std::string problem;     // Damaged: what is wrong
    RecordingPtr recording;  // Recording: the recording it carries
};

// `path` is the running program's file (an ELF program with whatever was
// appended to it).
OwnFile inspectOwnFile(const std::string& path);

}  // namespace app
