#pragma once
// The lines of text a changed part of the picture touches, each widened to
// its whole extent on the picture around it: a person reads the line, not the
// part of it that changed, so a line typed a few characters at a time is read
// as the line it became, prompt and all.
#include <cstdint>
#include <vector>

#include "format/image.h"
#include "format/rect.h"

namespace screen_text {

// One box a line (a run of rows with ink, small marks such as dots, accents
// and the strokes of one ideograph joined to their line), from the first ink
// to the last that continues it without a gap wider than a few letters.
// Ink is what differs from the ground, the commonest colour on `region`'s
// border. Empty when `region` holds no ink.
std::vector<rec::Rect> wholeLines(const rec::Image& picture, const rec::Rect& region);

// True when `pixel` is ink on `ground`: a channel differs by more than a
// JPEG's noise does.
bool isInk(std::uint32_t pixel, std::uint32_t ground);

// The commonest colour on the border of `box`: the ground its text stands on.
std::uint32_t groundColour(const rec::Image& picture, const rec::Rect& box);

}  // namespace screen_text
