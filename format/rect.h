#pragma once
// A rectangle of a picture, in pixels: what a frame changed, a block the
// writer stores, a text's box, the area the export converts.
#include <algorithm>

namespace rec {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }  // the first column past it
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;

    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        const int left = std::min(x, o.x), top = std::min(y, o.y);
        return {left, top, std::max(right(), o.right()) - left, std::max(bottom(), o.bottom()) - top};
    }

    // The part inside a picture of w x h (empty when none is).
    Rect clipped(int w, int h) const {
        const int left = std::max(x, 0), top = std::max(y, 0);
        const int r = std::min(right(), w), b = std::min(bottom(), h);
        if (r <= left || b <= top) return {};
        return {left, top, r - left, b - top};
    }

    // True when both share a pixel, or come within `gap` pixels of each other.
    bool touches(const Rect& o, int gap = 0) const {
        return !empty() && !o.empty() && x < o.right() + gap && o.x < right() + gap && y < o.bottom() + gap &&
               o.y < bottom() + gap;
    }
};

}  // namespace rec
