#pragma once
// A rectangle in picture pixels.
#include <algorithm>

namespace screen_text {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Box&) const = default;
};

inline Box unite(const Box& a, const Box& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

// The part of `b` inside a picture of width x height (empty when none is).
inline Box clippedTo(const Box& b, int width, int height) {
    const int l = std::max(0, b.x), t = std::max(0, b.y);
    return {l, t, std::min(width, b.right()) - l, std::min(height, b.bottom()) - t};
}

// True when the boxes share a pixel, or come within `gap` pixels of each other.
inline bool touches(const Box& a, const Box& b, int gap = 0) {
    return !a.empty() && !b.empty() && a.x < b.right() + gap && b.x < a.right() + gap && a.y < b.bottom() + gap &&
           b.y < a.bottom() + gap;
}

}  // namespace screen_text
