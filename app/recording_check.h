#pragma once
// Whether a file is a player file whose sections can be read, before any window
// is made: a file that is not gets one clear line and is never played.
#include <optional>
#include <string>

// Empty when the file holds a readable recording, else what is wrong with it.
std::optional<std::string> checkRecording(const std::string& path);

// What the running program's own file holds after the program itself.
struct OwnFile {
    enum class Kind {
        Plain,      // nothing: plain recplay, which plays the file it is given
        Recording,  // a readable recording: a self-playing program
        Damaged,    // bytes after the program that do not read as a recording
    } kind = Kind::Plain;
    std::string problem;  // Damaged: what is wrong
};

// `path` is the running program's file (an ELF program with whatever was
// appended to it).
OwnFile inspectOwnFile(const std::string& path);
