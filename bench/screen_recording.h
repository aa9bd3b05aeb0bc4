#pragma once
// The benchmarks' screen recording, written by our writer: a desktop with a
// window whose page is typed into, a glyph a frame, and the cursor, recorded
// every frame, going round a circle about 40 pixels a frame (so the player's
// cursor glides between the frames).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "format/icon.h"
#include "format/image.h"
#include "format/writer/section_writer.h"

namespace bench {

// A screen: a desktop, a window with a title bar and a page in it.
inline rec::Image desktop(int w, int h) {
    rec::Image img(w, h, 0xFF3A6EA5u);
    for (int y = 40; y < h - 80; ++y)
        for (int x = 60; x < w - 200; ++x) img.row(y)[x] = y < 62 ? 0xFF0A246Au : 0xFFF0F0F0u;
    for (int y = h - 30; y < h; ++y)
        for (int x = 0; x < w; ++x) img.row(y)[x] = 0xFFD4D0C8u;
    return img;
}

// Types glyph n into the page: 5 x 7 pixels in a cell of 7 x 12, 100 to a line.
inline void typeGlyph(rec::Image& img, int n) {
    const int gx = 70 + (n % 100) * 7, gy = 70 + (n / 100 % 40) * 12;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            if ((x * 3 + y * 5 + n) % 4 != 0) img.row(gy + y)[gx + x] = 0xFF000000u;
}

// An arrow, 32 x 32 with alpha, as cursors are.
inline std::vector<std::uint8_t> arrowIcon() {
    rec::Image c(32, 32, 0x00000000u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x <= y / 2 + 1; ++x)
            c.row(y)[x] = (x == 0 || x == y / 2 + 1 || y == 19) ? 0xFF000000u : 0xFFFFFFFFu;
    return rec::encodeIcon(c, rec::IconEncoding::Bmp32);
}

struct RecordingShape {
    int width, height, frames, intervalMs;
};

// The section, with `o`'s settings; its frame interval and cursor come from here.
inline rec::SectionWriter screenSection(const RecordingShape& s, rec::SectionOptions o) {
    o.frameInterval = s.intervalMs;
    o.cursorRecorded = true;
    rec::SectionWriter w(o);
    rec::Image screen = desktop(s.width, s.height);
    const double radius = std::min(s.width, s.height) * 0.35;
    const double step = 40.0 / radius;  // radians per frame
    for (int n = 0; n < s.frames; ++n) {
        typeGlyph(screen, n);
        rec::CursorSample c;
        c.x = static_cast<std::int32_t>(s.width / 2 + radius * std::cos(step * n));
        c.y = static_cast<std::int32_t>(s.height / 2 + radius * std::sin(step * n));
        if (n == 0) c.icon = arrowIcon();
        w.addFrame(screen, c);
    }
    return w;
}

}  // namespace bench
