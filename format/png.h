#pragma once
// PNG pictures in memory, through libpng (icons may hold PNG images).
#include <cstdint>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/image.h"

namespace rec {

inline constexpr std::uint32_t kMaxPngSide = 16384;
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{64} << 20;

// Decodes a PNG file into `out` as 0xAARRGGBB pixels with straight alpha. Refuses
// pictures over kMaxPngSide per side or kMaxPngPixels, and pictures far larger
// than their data could describe, before allocating them. On failure `out` is
// left as it was and `error` says why.
bool decodePng(Bytes file, Image& out, std::string& error);

// An 8-bit RGBA PNG of picture.
std::vector<std::uint8_t> encodePng(const Image& picture);

}  // namespace rec
