#pragma once
// Lines read before, each with its pixels and a little of what was around
// them. A line that comes back unchanged at another height (the rest of a
// terminal or a page after a scroll, a dialog shown again) is found here and
// not read again: reading is the expensive part, comparing pixels is not.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "format/image.h"
#include "format/rect.h"

namespace screen_text {

class KnownLines {
public:
    struct Found {
        rec::Rect box;  // where it is now
        std::string text;
    };

    explicit KnownLines(std::size_t kept = 256) : kept_(kept) {}

    // Remembers the line read at `box` of `picture`.
    void add(const rec::Image& picture, const rec::Rect& box, const std::string& text);

    // The known lines lying in `region` of `picture` exactly as they were
    // read, at their own left edge and any height, and not overlapping each
    // other.
    std::vector<Found> findIn(const rec::Image& picture, const rec::Rect& region) const;

private:
    struct Known {
        rec::Rect box;     // where it was read
        rec::Rect around;  // the pixels kept: the box and some room, clipped to the picture
        rec::Image pixels;
        std::string text;
    };

    std::size_t kept_;
    std::deque<Known> lines_;  // the latest last
};

// `region` of `picture` with the boxes, and a pixel around each, filled with
// `ground`, for reading what is left.
rec::Image withBoxesCleared(const rec::Image& picture, const rec::Rect& region, const std::vector<rec::Rect>& boxes,
                            std::uint32_t ground);

// The rows of `image` that hold anything but their first pixel's colour, as a
// box of the image's full width (empty when there are none).
rec::Rect inkedRows(const rec::Image& image);

}  // namespace screen_text
