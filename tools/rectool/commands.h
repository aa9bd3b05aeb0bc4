#pragma once
#include <string>
#include <vector>

#include "container.h"
#include "mapped_file.h"
#include "section.h"

namespace rectool {

using Argv = std::vector<std::string>;

int runInfo(const Argv& args);
int runFrame(const Argv& args);
int runFrames(const Argv& args);
int runAudio(const Argv& args);
int runPack(const Argv& args);
int runBundle(const Argv& args);

// A player file opened and its sections located; throws FileError.
struct OpenRecording {
    rec::MappedFile file;
    rec::PlayerLayout layout;
    rec::Bytes bytes() const { return file.bytes(); }
    rec::Section section(int index) const;  // throws FileError
};
OpenRecording openRecording(const std::string& path);

}  // namespace rectool
