#pragma once
// Windows icon and cursor files (ICO/CUR), as recordings store cursor images.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/image.h"

namespace rec {

// Decodes the first image of an icon or cursor file into 0xAARRGGBB pixels.
// BMP-based images of 1, 4, 8, 16, 24 and 32 bits: a 32-bit image with any
// non-zero alpha uses its alpha channel; other images take transparency from the
// AND mask. A pixel whose mask bit is set but whose colour is not black inverts
// the screen under it on Windows; it comes out as invertingPixel(colour) (see
// image.h), and a decoded alpha of kInvertAlpha is taken as the next one.
// PNG-based images are decoded with libpng. Images larger than kMaxIconSide a
// side are refused. On failure `out` is left as it was and `error` says why.
inline constexpr std::uint32_t kMaxIconSide = 256;
bool decodeIcon(Bytes file, Image& out, std::string& error);

enum class IconEncoding { Bmp32, Bmp1, Bmp4, Bmp8, Bmp24, Png };

// An icon file with one image of picture. For the BMP kinds with a palette the
// colours are the picture's own (the most frequent ones when there are more than
// the palette holds, the rest mapped to the nearest); alpha below 128 becomes a
// set AND-mask bit over black, an inverting pixel a set bit over its colour,
// other pixels are opaque. Bmp32 keeps the alpha (inverting pixels become
// transparent there).
std::vector<std::uint8_t> encodeIcon(const Image& argb, IconEncoding encoding);

namespace detail {

// What reading and writing share: the directory with its first entry, and the
// AND mask's rows (a bit a pixel, padded to 4 bytes).
inline constexpr std::size_t kIconDirectorySize = 6 + 16;
inline std::size_t iconMaskStride(std::size_t width) {
    return ((width + 31) / 32) * 4;
}

}  // namespace detail

}  // namespace rec
