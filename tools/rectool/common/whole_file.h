#pragma once
// A whole file read at once, for every command's inputs (outputs:
// whole_file_writer.h).
#include <cstdint>
#include <string>
#include <vector>

namespace rectool {

std::vector<std::uint8_t> readWholeFile(const std::string& path);  // throws FileError

}  // namespace rectool
