#pragma once
// A rectangle of the picture, in picture pixels.
#include <algorithm>

namespace player {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;

    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        const int left = std::min(x, o.x), top = std::min(y, o.y);
        const int right = std::max(x + width, o.x + o.width), bottom = std::max(y + height, o.y + o.height);
        return Rect{left, top, right - left, bottom - top};
    }

    // The part inside a picture of w x h (empty when none is).
    Rect clipped(int w, int h) const {
        const int left = std::max(x, 0), top = std::max(y, 0);
        const int right = std::min(x + width, w), bottom = std::min(y + height, h);
        if (right <= left || bottom <= top) return {};
        return Rect{left, top, right - left, bottom - top};
    }
};

}  // namespace player
