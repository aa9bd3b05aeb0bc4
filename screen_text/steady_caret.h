#pragma once
// A caret that does not blink (a terminal's block cursor, most often) stands
// after the last letter of the line being typed: the reader would take it for
// a letter or two ("dog" read "doof"). A blinking one is found by its
// blinking; this one by its shape.
#include <cstdint>

#include "format/image.h"
#include "format/rect.h"

namespace screen_text {

// Fills with `ground` the block at the end of `line` in `image`, if the last
// ink there is one: a solid rectangle about a letter wide and as tall as the
// line. True when it did.
bool clearSteadyCaret(rec::Image& image, const rec::Rect& line, std::uint32_t ground);

}  // namespace screen_text
