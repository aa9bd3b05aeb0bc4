// Lines read before are found again by their pixels after a scroll, and only
// where they stand whole and alone: not as the start of a longer line, not
// with a pixel changed.
#include <gtest/gtest.h>

#include "screen_text/known_lines.h"

namespace {

using screen_text::KnownLines;

constexpr std::uint32_t kGround = 0xFFFFFFFFu, kInk = 0xFF000000u;

// A "word": a 40 x 12 block of a pattern `seed` chooses, at (x, y).
void drawWord(rec::Image& img, int x, int y, int seed) {
    for (int dy = 0; dy < 12; ++dy)
        for (int dx = 0; dx < 40; ++dx)
            if ((dx * 7 + dy * 3 + seed) % 5 == 0) img.row(y + dy)[x + dx] = kInk;
}

TEST(KnownLines, FoundAfterAScrollOnlyWhereTheyStandWholeAndAlone) {
    rec::Image before(300, 200, kGround);
    drawWord(before, 20, 30, 1);
    drawWord(before, 20, 60, 2);
    KnownLines known;
    known.add(before, {20, 30, 40, 12}, "first");
    known.add(before, {20, 60, 40, 12}, "second");

    struct Case {
        const char* what;
        int shift;                                       // how far up the words moved
        bool longer;                                     // a third word right after the first
        bool touched;                                    // a pixel of the second changed
        std::vector<std::pair<std::string, int>> found;  // text, y
    };
    const Case cases[] = {
        {"scrolled up 20", 20, false, false, {{"second", 40}, {"first", 10}}},
        {"not moved", 0, false, false, {{"second", 60}, {"first", 30}}},
        {"the first now begins a longer line", 20, true, false, {{"second", 40}}},
        {"a pixel of the second changed", 20, false, true, {{"first", 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec::Image now(300, 200, kGround);
        drawWord(now, 20, 30 - c.shift, 1);
        drawWord(now, 20, 60 - c.shift, 2);
        if (c.longer) drawWord(now, 66, 30 - c.shift, 3);
        if (c.touched) now.row(65 - c.shift)[30] ^= 0x00FFFFFFu;
        std::vector<std::pair<std::string, int>> found;
        for (const auto& f : known.findIn(now, {0, 0, 300, 200})) found.emplace_back(f.text, f.box.y);
        EXPECT_EQ(found, c.found);
    }
}

TEST(KnownLines, WhatIsLeftToReadIsTheRowsNotFound) {
    rec::Image img(200, 100, kGround);
    drawWord(img, 10, 10, 1);
    drawWord(img, 10, 50, 2);
    const rec::Image rest = screen_text::withBoxesCleared(img, {0, 0, 200, 100}, {{10, 10, 40, 12}}, img.at(0, 0));
    EXPECT_EQ(screen_text::inkedRows(rest), (rec::Rect{0, 50, 200, 12}));
    const rec::Image none =
        screen_text::withBoxesCleared(img, {0, 0, 200, 100}, {{10, 10, 40, 12}, {10, 50, 40, 12}}, img.at(0, 0));
    EXPECT_TRUE(screen_text::inkedRows(none).empty());
}

}  // namespace
