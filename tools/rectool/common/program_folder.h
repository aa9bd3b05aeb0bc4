#pragma once
// The folder of the running program, where rectool finds its companions
// (rectool-media, recplay, the browser player's files) in the build tree or
// once installed.
#include <filesystem>

namespace rectool {

// Throws FileError when the program cannot tell where it runs from: a search
// relative to the working folder instead could run or read someone else's file.
std::filesystem::path programFolder();

}  // namespace rectool
