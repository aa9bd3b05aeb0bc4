/*
 * Copies and blends rectangles of pixels between pictures, for positions that may lie partly or
 * wholly outside them. Drawing, blending and the reversed copy first ask clip() for the overlap
 * and then walk its rows; copyArea works out its own bounds, as its rectangle sits at the same
 * place in both pictures. An empty overlap leaves the destination untouched. Rows go through
 * memcpy, so source and destination pixels must not overlap.
 */
#include "format/image.h"

#include <algorithm>
#include <cstring>

namespace rec {
namespace {

// The part of src that lands inside dst when src's corner is put at (x, y).
struct Clip {
    int sx, sy, dx, dy, w, h;
};
Clip clip(const Image& dst, const Image& src, int x, int y) {
    // In 64 bits: a position read from a file may lie anywhere in the int range.
    std::int64_t sx = 0, sy = 0, dx = x, dy = y, w = src.width, h = src.height;
    // A negative position skips that many source columns: a 32-wide src at x = -10 gives sx = 10,
    // w = 22, dx = 0.
    if (dx < 0) {
        sx = -dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy = -dy;
        h += dy;
        dy = 0;
    }
    // The far edge is cut after the near one, since dx is then final: at x = 90 in a 100-wide dst,
    // w becomes 10.
    w = std::min<std::int64_t>(w, dst.width - dx);
    h = std::min<std::int64_t>(h, dst.height - dy);
    if (w <= 0 || h <= 0) return Clip{0, 0, 0, 0, 0, 0};
    return Clip{static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(dx),
                static_cast<int>(dy), static_cast<int>(w),  static_cast<int>(h)};
}

}  // namespace

void drawImage(Image& dst, const Image& src, int x, int y) {
    Clip c = clip(dst, src, x, y);
    if (c.w <= 0 || c.h <= 0) return;
    for (int r = 0; r < c.h; ++r)
        std::memcpy(dst.row(c.dy + r) + c.dx, src.row(c.sy + r) + c.sx, static_cast<std::size_t>(c.w) * 4);
}

void copyArea(const Image& src, Image& dst, int x, int y, int w, int h) {
    // In 64 bits, as clip() does.
    const std::int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The right edge counts from the unclamped x, so x = -5 with w = 20 copies columns 0 to 14.
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + w, std::min(src.width, dst.width));
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + h, std::min(src.height, dst.height));
    // Without x0 < x1 a negative width would turn into a huge memcpy size.
    for (std::int64_t r = y0; r < y1 && x0 < x1; ++r)
        std::memcpy(dst.row(static_cast<int>(r)) + x0, src.row(static_cast<int>(r)) + x0,
                    static_cast<std::size_t>(x1 - x0) * 4);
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
            if (a == 255) {
                d[i] = s[i];
                continue;
            }
            if (a == 0) continue;
            // This test must come before the blend, which would otherwise treat the pixel as
            // almost transparent; the mask keeps dst's alpha out of the XOR.
            if (a == kInvertAlpha) {
                d[i] ^= s[i] & 0xFFFFFFu;
                continue;
            }
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                std::uint32_t sc = (s[i] >> shift) & 0xFF, dc = (d[i] >> shift) & 0xFF;
                // Adding 127 rounds to the nearest: sc = 200, dc = 100, a = 128 gives 38427 / 255
                // = 150.
                out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
            }
            d[i] = out;
        }
    }
}

}  // namespace rec
