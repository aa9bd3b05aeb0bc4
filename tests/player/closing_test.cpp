// Closing: the clock stopped before the window changes, the sound closed last,
// once; and the clock's failures, reported at opening and at closing.
#include <algorithm>

#include "tests/player/core_fixture.h"

namespace {

using namespace player_testing;

class Closing : public CoreTest {
protected:
    // Opens a 20-frame section with sound and checks the starting point the tests rely on: two
    // live timers and one open period. Without it, a later count of zero would prove nothing about
    // closing.
    void openWithClock() {
        rec::SectionOptions o = windowedOptions(40);
        o.wav = rec::testing::wavBytes(2000);
        open(singlePlayer(64, 48, 20, o), {}, true);
        ASSERT_EQ(hand.liveTimers(), 2);
        ASSERT_EQ(hand.openPeriods, 1);
    }
};

TEST_F(Closing, StopsTheClockThenClosesTheSoundWhilePlayingPausedOrFast) {
    for (const char* how : {"playing", "paused", "fast"}) {
        SCOPED_TRACE(how);
        openWithClock();
        step(3);
        if (std::string(how) == "paused") core->togglePause();
        if (std::string(how) == "fast") core->toggleFastPlay();
        int calls = 0;
        // The callback runs inside close, between stopping the clock and closing the sound, so its
        // expectations see the halfway state: no timers, no period, not playing, but "close" not
        // yet the last sound command.
        core->close([&] {
            ++calls;
            EXPECT_EQ(hand.liveTimers(), 0) << "the clock stops first";
            EXPECT_EQ(hand.openPeriods, 0);
            EXPECT_FALSE(core->state().playing);
            EXPECT_NE(audio.back(), "close") << "the sound closes last";
        });
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(core->state().closing);
        EXPECT_EQ(core->state().gate, player::StepGate::Held);
        EXPECT_FALSE(core->state().cursorTickUnderWay);
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(audio.back(), "close");
        EXPECT_TRUE(view.messages.empty()) << view.messages.front();
        // A frame or cursor tick still queued does nothing.
        const std::int32_t next = core->state().nextFrame;
        // Frame number and picture are taken after closing, so the late ticks below must leave
        // both as they are.
        const rec::Image screen = shown();
        core->onFrameTick();
        core->onCursorTick();
        EXPECT_EQ(core->state().nextFrame, next);
        EXPECT_EQ(shown(), screen);
    }
}

TEST_F(Closing, RunsOnce) {
    openWithClock();
    int calls = 0;
    core->close([&] { ++calls; });
    // Both callbacks raise the same counter, so a total of 1 shows that the second close skips its
    // callback too.
    core->close([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::count(audio.begin(), audio.end(), "close"), 1);
    EXPECT_TRUE(view.messages.empty()) << "the clock is not stopped twice: " << view.messages.front();
    EXPECT_FALSE(core->jumpToKeyFrame(0));
}

TEST_F(Closing, TimerFailuresAreReportedAtOpeningAndAtClosing) {
    struct Case {
        const char* name;
        HandClock::Faults atOpening, atClosing;
        std::vector<std::string> openingMessages, closingMessages;
    };
    // The closing messages follow what is absent or fails: error1 goes with the frame timer,
    // error2 with the cursor timer, error3 with the period. A period that cannot begin gives one
    // message at opening but all three at closing.
    const Case cases[] = {
        {"no period", {.begin = true}, {}, {"设置定时器失败"}, {"error1", "error2", "error3"}},
        {"no frame timer", {.frameTimer = true}, {}, {"设置定时器1失败"}, {"error1"}},
        {"no cursor timer", {.cursorTimer = true}, {}, {"设置定时器2失败"}, {"error2"}},
        {"the period does not end", {}, {.end = true}, {}, {"error3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hand.faults = c.atOpening;
        open(singlePlayer(32, 24, 6, windowedOptions()), {}, true);
        EXPECT_EQ(view.messages, c.openingMessages);
        EXPECT_TRUE(core->state().playing) << "playing all the same";
        // Replacing the whole fault set lifts the opening faults before close runs; clearing the
        // messages keeps the two lists apart.
        hand.faults = c.atClosing;
        view.messages.clear();
        core->close();
        EXPECT_EQ(view.messages, c.closingMessages);
        EXPECT_EQ(hand.liveTimers(), 0);
        // The hand clock is shared by the cases, so faults and a period left open must not carry
        // over into the next one.
        hand.faults = {};
        hand.openPeriods = 0;
    }
}

}  // namespace
