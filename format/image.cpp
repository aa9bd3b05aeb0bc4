#include "image.h"

#include <algorithm>
#include <cstring>

namespace rec {
namespace {

// The part of src that lands inside dst when src's corner is put at (x, y).
struct Clip {
    int sx, sy, dx, dy, w, h;
};
Clip clip(const Image& dst, const Image& src, int x, int y) {
    Clip c{0, 0, x, y, src.width, src.height};
    if (c.dx < 0) { c.sx = -c.dx; c.w += c.dx; c.dx = 0; }
    if (c.dy < 0) { c.sy = -c.dy; c.h += c.dy; c.dy = 0; }
    c.w = std::min(c.w, dst.width - c.dx);
    c.h = std::min(c.h, dst.height - c.dy);
    return c;
}

}  // namespace

void drawImage(Image& dst, const Image& src, int x, int y) {
    Clip c = clip(dst, src, x, y);
    if (c.w <= 0 || c.h <= 0) return;
    for (int r = 0; r < c.h; ++r)
        std::memcpy(dst.row(c.dy + r) + c.dx, src.row(c.sy + r) + c.sx, static_cast<std::size_t>(c.w) * 4);
}

void copyRect(const Image& src, int x, int y, Image& dst) {
    // The same clipping as drawing dst into src at (x, y), with the copy reversed.
    Clip c = clip(src, dst, x, y);
    if (c.w <= 0 || c.h <= 0) return;
    for (int r = 0; r < c.h; ++r)
        std::memcpy(dst.row(c.sy + r) + c.sx, src.row(c.dy + r) + c.dx, static_cast<std::size_t>(c.w) * 4);
}

void drawImageBlended(Image& dst, const Image& src, int x, int y) {
    Clip c = clip(dst, src, x, y);
    if (c.w <= 0 || c.h <= 0) return;
    for (int r = 0; r < c.h; ++r) {
        std::uint32_t* d = dst.row(c.dy + r) + c.dx;
        const std::uint32_t* s = src.row(c.sy + r) + c.sx;
        for (int i = 0; i < c.w; ++i) {
            std::uint32_t a = s[i] >> 24;
            if (a == 255) { d[i] = s[i]; continue; }
            if (a == 0) continue;
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                std::uint32_t sc = (s[i] >> shift) & 0xFF, dc = (d[i] >> shift) & 0xFF;
                out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
            }
            d[i] = out;
        }
    }
}

}  // namespace rec
