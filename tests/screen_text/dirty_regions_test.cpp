// Which changed parts of a picture are read, and when: tiles of 16 pixels
// in a picture of 320 x 160, read after a second still. The picture itself
// changes only where a test draws a blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "screen_text/dirty_regions.h"

namespace {

using screen_text::DirtyRegions;

struct Grid {
    rec::Image picture{320, 160};
    DirtyRegions d{picture, 1000};
};

TEST(DirtyRegions, ARegionIsReadOnceAfterStayingStill) {
    Grid g;
    DirtyRegions& d = g.d;
    d.change({20, 20, 60, 12}, 500);
    d.change({30, 20, 10, 12}, 700);  // still being drawn there
    EXPECT_TRUE(d.takeSettled(1400).empty());
    auto settled = d.takeSettled(1500);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].box, (rec::Rect{48, 16, 32, 16}));
    EXPECT_TRUE(d.drawingWithin({0, 16, 320, 16}, 1500));
    settled = d.takeSettled(1700);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].box, (rec::Rect{16, 16, 32, 16}));
    EXPECT_EQ(settled[0].lastChangeMs, 700);
    EXPECT_EQ(d.lastChange({20, 20, 60, 5}, 1700), 700);
    EXPECT_TRUE(d.takeSettled(5000).empty());
    EXPECT_TRUE(d.takeLeft().empty());
}

TEST(DirtyRegions, SeparateChangesAreSeparateRegions) {
    Grid g;
    DirtyRegions& d = g.d;
    d.change({10, 10, 30, 10}, 0);
    d.change({200, 100, 30, 10}, 0);
    d.change({-50, -50, 10, 10}, 0);  // outside
    EXPECT_EQ(d.takeSettled(1000).size(), 2u);
}

// Typing draws for a moment; a clock ticking unevenly and a caret blinking
// never stand still. A clock's ticks and a caret's blinks are flicker (they
// end no text); the clock is drawing on its line for as long as it goes on,
// what the caret draws is left out of its line, which counts from before
// the caret began to blink.
TEST(DirtyRegions, TypingAClockAndACaret) {
    Grid g;
    DirtyRegions& d = g.d;
    const rec::Rect clock{260, 140, 40, 12}, caret{100, 20, 2, 14};
    const rec::Rect line{0, 20, 320, 14};
    const int ticks[] = {0, 900, 1800, 2500, 3300, 4800, 5600, 6000};  // as unevenly as a busy recorder takes them
    std::size_t taken = 0;
    for (int ms = 0; ms <= 6000; ms += 100) {
        if (std::find(std::begin(ticks), std::end(ticks), ms) != std::end(ticks)) d.change(clock, ms);
        if (ms < 1000) d.change({10 + ms / 20, 22, 5, 10}, ms);  // a letter a frame
        if (ms >= 1500 && ms % 500 == 0) {
            for (int y = caret.y; y < caret.bottom(); ++y) g.picture.row(y)[caret.x] ^= 0x00FFFFFFu;
            d.change(caret, ms);
        }
        for (const auto& r : d.takeSettled(ms)) {
            EXPECT_FALSE(r.box.touches(clock)) << ms;
            EXPECT_FALSE(r.box.touches(caret)) << ms;
            ++taken;
        }
        if (ms == 900) {
            EXPECT_TRUE(d.drawingWithin(line, ms));
            EXPECT_FALSE(d.restlessUnder(clock, ms));
        }
    }
    EXPECT_GT(taken, 0u);  // what was typed, tile by tile as it stood still: nothing else
    EXPECT_TRUE(d.restlessUnder(clock, 6000));
    EXPECT_TRUE(d.restlessUnder(caret, 6000));
    EXPECT_FALSE(d.restlessUnder({0, 0, 320, 160}, 6000));
    EXPECT_TRUE(d.drawingWithin(clock, 6000));
    EXPECT_FALSE(d.drawingWithin(line, 6000));
    EXPECT_TRUE(d.blinkingDrawing(clock, 6000).empty());
    const auto blinks = d.blinkingDrawing(line, 6000);
    ASSERT_FALSE(blinks.empty());
    for (const rec::Rect& b : blinks) EXPECT_TRUE(b.touches(caret));
    EXPECT_EQ(d.lastChange(caret, 6000), 1500);
    EXPECT_EQ(d.lastChange(clock, 6000), 0);
    // At the end the clock and the caret, which changed more than once, stay unread.
    EXPECT_TRUE(d.takeLeft().empty());
    EXPECT_TRUE(d.pendingWithin(clock));
}

TEST(DirtyRegions, TilesPutBackWaitAsTheyWere) {
    Grid g;
    DirtyRegions& d = g.d;
    d.change({20, 20, 30, 12}, 0);
    d.change({100, 100, 30, 12}, 0);
    ASSERT_EQ(d.takeSettled(1000).size(), 2u);
    d.putBack({0, 0, 80, 40});  // the first waits for its line
    d.change({200, 20, 10, 12}, 1500);
    const auto again = d.takeSettled(2500);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].box, (rec::Rect{16, 16, 48, 16}));
    EXPECT_EQ(again[0].lastChangeMs, 0);
}

}  // namespace
