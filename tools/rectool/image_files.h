#pragma once
// Reading and writing picture files for rectool: PNG, BMP and JPEG in, PNG out.
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace rectool {

std::vector<std::uint8_t> readWholeFile(const std::string& path);                      // throws FileError
void writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);  // throws FileError

// Loads a PNG, BMP or JPEG picture, told apart by its first bytes.
rec::Image loadPicture(const std::string& path);
void savePng(const std::string& path, const rec::Image& image);

}  // namespace rectool
