#pragma once
// JPEG pictures (the payloads of sections with image coding 0), through
// libjpeg-turbo.
#include <cstdint>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/image.h"

namespace rec {

// Decodes a baseline or progressive JPEG (grayscale or colour) into opaque
// 0xFFRRGGBB pixels. Pictures wider than maxWidth or higher than maxHeight are
// refused before anything is allocated for them. A file that ends early gives
// the part that is there, as libjpeg does. On failure `out` is left as it was and
// `error` says why.
bool decodeJpeg(Bytes file, Image& out, std::string& error, int maxWidth, int maxHeight);

// A baseline JPEG of picture at quality 1 to 100; alpha is ignored.
std::vector<std::uint8_t> encodeJpeg(const Image& picture, int quality);

}  // namespace rec
