#pragma once
// Small recordings written by our own writer, for the reader's tests.
#include <cstdint>
#include <vector>

#include "bmp.h"
#include "icon.h"
#include "image.h"
#include "player_writer.h"
#include "section_writer.h"

namespace rec::testing {

// Recordings keep pictures as RGB565: this is what a picture looks like after
// that, so round trips of the lossless codings can be compared exactly.
inline Image quantize565(Image img) {
    for (std::uint32_t& p : img.pixels) {
        std::uint32_t r = (p >> 19) & 31, g = (p >> 10) & 63, b = (p >> 3) & 31;
        p = rgb565ToArgb(r << 11 | g << 5 | b);
    }
    return img;
}

// A screen-like picture that changes a little from frame to frame: a window
// whose "text" grows, and a square that moves.
inline Image screenFrame(int w, int h, int n) {
    Image img(w, h, 0xFF3A6EA5u);
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w / 2; ++x) img.row(y)[x] = 0xFFF0F0F0u;
    for (int i = 0; i < n && i < (w / 2 - 8); ++i)
        img.row(8 + (i % 3))[6 + i] = 0xFF000000u + static_cast<std::uint32_t>(i * 0x10203);
    int sx = (n * 5) % (w - 6), sy = (n * 3) % (h - 6);
    for (int y = sy; y < sy + 6; ++y)
        for (int x = sx; x < sx + 6; ++x) img.row(y)[x] = 0xFFE0C060u;
    return quantize565(img);
}

inline Image cursorPicture(std::uint32_t color) {
    Image c(8, 8, 0x00000000u);
    for (int i = 0; i < 8; ++i) c.row(i)[i] = c.row(i)[0] = color;
    return c;
}

struct Recording {
    std::vector<Image> frames;
    std::vector<CursorSample> cursors;
};

// `count` frames; the cursor walks diagonally, with a new image at frame 0 and
// at every 7th frame; frames 3 and 4 repeat frame 2 (records without content).
inline Recording makeRecording(int w, int h, int count) {
    Recording r;
    for (int n = 0; n < count; ++n) {
        int pictureOf = (n == 3 || n == 4) ? 2 : n;
        r.frames.push_back(screenFrame(w, h, pictureOf));
        CursorSample c{n * 2 - 3, n, {}};
        if (n % 7 == 0)
            c.icon = encodeIcon(cursorPicture(0xFF000000u + static_cast<std::uint32_t>(n)), IconEncoding::Bmp32);
        r.cursors.push_back(c);
    }
    return r;
}

inline SectionWriter writeSection(const Recording& r, SectionOptions o) {
    SectionWriter w(std::move(o));
    for (std::size_t i = 0; i < r.frames.size(); ++i) w.addFrame(r.frames[i], r.cursors[i]);
    return w;
}

inline std::vector<std::uint8_t> singlePlayer(const SectionWriter& w, std::size_t prefixSize = 0) {
    std::vector<std::uint8_t> prefix(prefixSize, 0x90);
    return writePlayerFile(prefix, {{"", &w}}, {});
}

// A tiny WAV file: a header and `n` bytes of samples.
inline std::vector<std::uint8_t> wavBytes(std::size_t n) {
    std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (std::size_t i = 0; i < n; ++i) w.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 5)));
    return w;
}

}  // namespace rec::testing
