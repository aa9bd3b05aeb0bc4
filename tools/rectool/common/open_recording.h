#pragma once
// A player file opened for rectool's commands: the recording library's opened
// recording, with its failures turned into rectool's FileError.
#include <memory>
#include <string>

#include "format/recording.h"

namespace rectool {

struct OpenRecording {
    std::shared_ptr<const rec::Recording> recording;
    rec::Bytes bytes() const { return recording->bytes(); }
    const rec::PlayerLayout& layout() const { return recording->layout(); }
    // Throws UsageError for a section the file does not have (only --section
    // asks for one), FileError for one that does not read.
    const rec::Section& section(int index) const;
};

// Throws FileError (args.h) when the file cannot be read as a recording.
OpenRecording openRecording(const std::string& path);

}  // namespace rectool
