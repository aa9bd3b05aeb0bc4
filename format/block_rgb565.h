#pragma once
// The block codec's fast path: expanding a word stream that holds an RGB565 BMP
// straight into pixels, without the file image in between. Internal to the codec.
#include <cstdint>

#include "format/block_escapes.h"
#include "format/bmp.h"

namespace rec::detail {

// Writes the pixel rows of the BMP that `in` expands to into `pixels`
// (layout.width x layout.height, rows top-down, `stride` pixels apart: a
// picture's own width, or a larger one's when the rows go straight into it).
// Nothing outside the rows' layout.width pixels is written. The layout must be
// RGB565 with an even pixel offset, and the expansion must be known to reach
// the end of the last row: nothing is checked here.
void expandRgb565Bmp(const WordStream& in, const Escapes& escapes, const BmpLayout& layout, std::uint32_t* pixels,
                     std::size_t stride);

}  // namespace rec::detail
