#pragma once
// Just enough drawing for the demo's screen-like pictures: filled rectangles,
// frames and text in a 5x7 pixel font.
#include <cstdint>
#include <string_view>

#include "format/image.h"

namespace demo {

void fillRect(rec::Image& img, int x, int y, int w, int h, std::uint32_t color);
void frameRect(rec::Image& img, int x, int y, int w, int h, std::uint32_t color);
// Text in the 5x7 font scaled by `scale`; returns the x after the last glyph.
int drawText(rec::Image& img, int x, int y, std::string_view text, std::uint32_t color, int scale = 1);
constexpr int kGlyphAdvance = 6;  // pixels per character at scale 1
constexpr int kGlyphHeight = 7;

}  // namespace demo
