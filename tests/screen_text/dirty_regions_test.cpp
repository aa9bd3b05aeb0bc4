// Which changed parts of a picture are read, and when: tiles of 16 pixels
// in a picture of 320 x 160, read after a second still. The picture itself
// changes only where a test draws a blink.
#include <gtest/gtest.h>

#include "screen_text/dirty_regions.h"

namespace {

using screen_text::Box;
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
    EXPECT_EQ(settled[0].box, (Box{48, 16, 32, 16}));
    EXPECT_TRUE(d.busyWithin({0, 16, 320, 16}, 1500));
    settled = d.takeSettled(1700);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].box, (Box{16, 16, 32, 16}));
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

// Typing is busy where it draws and holds its line; a clock, still ticking
// after a few seconds, is restless: its ticks are flicker, it holds back its
// neighbours, and what it draws is left out of a reading.
TEST(DirtyRegions, TypingIsBusyAClockBecomesRestless) {
    Grid g;
    DirtyRegions& d = g.d;
    const Box clock{260, 140, 40, 12};
    const Box line{0, 20, 320, 14};
    for (int ms = 0; ms <= 6000; ms += 100) {
        if (ms % 1000 == 0) d.change(clock, ms);
        if (ms < 1500) d.change({10 + ms / 20, 22, 5, 10}, ms);  // a letter a frame
        d.takeSettled(ms);
        if (ms == 1400) {
            EXPECT_TRUE(d.busyWithin(line, ms));
            EXPECT_FALSE(d.restlessUnder(clock, ms));
        }
    }
    EXPECT_FALSE(d.busyWithin(line, 6000));
    EXPECT_FALSE(d.busyWithin(clock, 6000));
    EXPECT_TRUE(d.restlessUnder(clock, 6000));
    EXPECT_FALSE(d.restlessUnder({0, 0, 320, 160}, 6000));
    const auto drawn = d.restlessDrawing({200, 120, 120, 40}, 6000);
    ASSERT_FALSE(drawn.empty());
    for (const Box& b : drawn) EXPECT_TRUE(screen_text::touches(b, clock));
    // A restless tile counts from when it began to flicker.
    EXPECT_EQ(d.lastChange(clock, 6000), 0);
    // At the end the clock, which changed more than once, stays unread.
    EXPECT_TRUE(d.takeLeft().empty());
}

TEST(DirtyRegions, AStillNeighbourOfAClockIsHeldBackButNotOfACaret) {
    Grid g;
    const Box clock{260, 140, 8, 12}, caret{100, 20, 2, 14};
    for (int ms = 0; ms <= 6000; ms += 500) {
        g.d.change(clock, ms);
        if (ms > 0) {
            // The caret goes back and forth between two looks.
            for (int y = caret.y; y < caret.bottom(); ++y) g.picture.row(y)[caret.x] ^= 0x00FFFFFFu;
            g.d.change(caret, ms);
        }
        if (ms == 2000) {
            EXPECT_TRUE(g.d.restlessUnder(caret, ms));  // blinking, soon
        }
        if (ms == 3000) g.d.change({0, 0, 320, 160}, ms);  // the window drawn again
        if (ms >= 3500) g.d.takeSettled(ms);
    }
    EXPECT_TRUE(g.d.restlessUnder(clock, 6000));
    EXPECT_FALSE(g.d.busyWithin({0, 0, 320, 160}, 6000));
    // Every tile was taken but the caret's, and the clock's with its
    // neighbours four tiles to each side on its line and the lines beside
    // (columns 12 to 19, rows 7 to 9): they are left at the end, the clock
    // and the caret, which changed more than once, not.
    const auto left = g.d.takeLeft();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].box, (Box{192, 112, 128, 48}));
    // A blinking tile counts from its last change that was not a blink.
    EXPECT_EQ(g.d.lastChange(caret, 6000), 500);
}

}  // namespace
