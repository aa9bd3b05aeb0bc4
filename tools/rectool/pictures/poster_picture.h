#pragma once
// Still pictures of a recording for pages and file managers: a frame as the
// player shows it (the cursor drawn where it is), scaled down.
#include "format/image.h"
#include "tools/rectool/common/open_recording.h"

namespace rectool {

// Frame `frame` of `section` with the cursor drawn on it; throws FileError
// when the frame cannot be rebuilt.
rec::Image pictureWithCursor(const OpenRecording& r, const rec::Section& section, int frame);

// `picture` scaled down (never up) so its longer side is at most `longest`,
// smoothly (area-averaged), its proportions kept; opaque.
rec::Image scaledToFit(const rec::Image& picture, int longest);

}  // namespace rectool
