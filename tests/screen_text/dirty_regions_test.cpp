// Which changed parts of a picture are read, and when: tiles of 16 pixels
// in a picture of 320 x 160.
#include <gtest/gtest.h>

#include "screen_text/dirty_regions.h"

namespace {

using screen_text::Box;
using screen_text::DirtyRegions;

TEST(DirtyRegions, ARegionIsReadOnceAfterStayingStill) {
    DirtyRegions d(320, 160);
    d.change({20, 20, 60, 12}, 500);
    d.change({30, 20, 10, 12}, 700);  // still being drawn
    EXPECT_TRUE(d.takeSettled(1600, 1000).empty());
    const auto settled = d.takeSettled(1700, 1000);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].box, (Box{16, 16, 64, 16}));
    EXPECT_EQ(settled[0].lastChangeMs, 700);
    EXPECT_EQ(d.lastChange({20, 20, 5, 5}), 700);
    EXPECT_TRUE(d.takeSettled(5000, 1000).empty());
    EXPECT_TRUE(d.takeLeft().empty());
}

TEST(DirtyRegions, AClockHoldsBackOnlyItsNeighbours) {
    DirtyRegions d(320, 160);
    const Box clock{260, 140, 40, 12};
    d.change({0, 0, 320, 160}, 0);  // the first picture
    int regions = 0;
    for (int s = 0; s <= 10; ++s) {
        d.change(clock, s * 1000);
        regions += static_cast<int>(d.takeSettled(s * 1000 + 900, 1000).size());
        EXPECT_TRUE(d.pendingWithin(clock));
        EXPECT_TRUE(d.pendingWithin({clock.x - 16, clock.y, 1, 1}));  // its neighbour
    }
    EXPECT_EQ(regions, 1);  // the rest of the first picture, read at once
    EXPECT_FALSE(d.pendingWithin({0, 0, 100, 100}));
    // At the end the clock stays unread; its still neighbours are read.
    EXPECT_EQ(d.takeLeft().size(), 1u);
    EXPECT_TRUE(d.pendingWithin(clock));
    EXPECT_FALSE(d.pendingWithin({clock.x - 16, clock.y, 1, 1}));
}

TEST(DirtyRegions, SeparateChangesAreSeparateRegions) {
    DirtyRegions d(320, 160);
    d.change({10, 10, 30, 10}, 0);
    d.change({200, 100, 30, 10}, 0);
    d.change({-50, -50, 10, 10}, 0);  // outside
    EXPECT_EQ(d.takeSettled(1000, 1000).size(), 2u);
}

}  // namespace
