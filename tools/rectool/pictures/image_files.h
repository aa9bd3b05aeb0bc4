#pragma once
// Reading and writing picture files for rectool: PNG, BMP and JPEG in, PNG out.
#include <string>

#include "format/image.h"

namespace rectool {

// Loads a PNG, BMP or JPEG picture, told apart by its first bytes.
rec::Image loadPicture(const std::string& path);
void savePng(const std::string& path, const rec::Image& image);

}  // namespace rectool
