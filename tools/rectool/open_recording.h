#pragma once
// A player file opened for rectool's commands, its sections located.
#include <string>

#include "container.h"
#include "mapped_file.h"
#include "section.h"

namespace rectool {

// Throws FileError (args.h) when the file cannot be read as a recording.
struct OpenRecording {
    rec::MappedFile file;
    rec::PlayerLayout layout;
    rec::Bytes bytes() const { return file.bytes(); }
    rec::Section section(int index) const;  // throws FileError
};
OpenRecording openRecording(const std::string& path);

}  // namespace rectool
