#pragma once
// Whole files in and out, for every command's inputs and outputs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rectool {

std::vector<std::uint8_t> readWholeFile(const std::string& path);                      // throws FileError
void writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);  // throws FileError
void writeWholeFile(const std::string& path, std::string_view bytes);                  // throws FileError
// The same, written beside `path` and renamed onto it: `path` is never seen
// half written, and is left as it was when writing fails.
void writeFileAtomically(const std::string& path, std::string_view bytes);  // throws FileError
inline void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace rectool
