#pragma once
// The rectangles in which one picture differs from the one before it.
#include <vector>

#include "format/image.h"
#include "format/rect.h"

namespace rec {

// Changed pixels are gathered on a grid of tiles; runs of changed tiles in a
// tile row become rectangles, rectangles with the same columns in successive
// tile rows are merged, and each is shrunk to the pixels that changed. Together
// they cover every changed pixel; they do not overlap. Both pictures have the
// same size.
std::vector<Rect> changedRects(const Image& before, const Image& after, int tile = 32);

}  // namespace rec
