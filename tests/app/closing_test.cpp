// Closing from every path of the windows, on the real timers: that nothing is
// left running. The order of closing, running it once and the messages of the
// clock's failures are the core's (tests/player/closing_test.cpp).
#include <QCoreApplication>
#include <QElapsedTimer>

#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

class Closing : public PlayerTest {
protected:
    void openWithClock(std::int32_t interval = 40) {
        rec::SectionOptions o = windowedOptions(interval);
        o.wav = rec::testing::wavBytes(2000);
        open(singlePlayer(64, 48, 200, o), {}, true);
        timers_ = recplatform::liveTimerCount();
        periods_ = recplatform::openTimerPeriods();
    }
    // Lets the clock run the window for a while.
    void play(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    void expectStopped() {
        EXPECT_TRUE(player->isClosing());
        EXPECT_EQ(recplatform::liveTimerCount(), timers_ - 2);
        EXPECT_EQ(recplatform::openTimerPeriods(), periods_ - 1);
        EXPECT_FALSE(player->core().state().cursorTickUnderWay) << "no cursor timer's thread is left waiting";
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(audio.back(), "close");
        EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    }
    int timers_ = 0, periods_ = 0;
};

TEST_F(Closing, WhilePlayingPausedOrFast) {
    for (const char* how : {"playing", "paused", "fast"}) {
        SCOPED_TRACE(how);
        openWithClock();
        play(150);
        EXPECT_GT(player->core().state().nextFrame, 1) << "the clock shows frames";
        if (std::string(how) == "paused") player->N6Click();
        if (std::string(how) == "fast") player->N12Click();
        play(60);
        player->N8Click();
        expectStopped();
    }
}

TEST_F(Closing, RunsOnceWhateverAsksForIt) {
    openWithClock();
    play(50);
    player->close();
    player->close();
    control->ToolButton3Click();
    expectStopped();
    EXPECT_EQ(std::count(audio.begin(), audio.end(), "close"), 1);
}

TEST_F(Closing, AtTheEndOfTheRecordingWithoutAnyone) {
    rec::SectionOptions o = windowedOptions(10);
    open(singlePlayer(32, 24, 8, o), {}, true);
    QElapsedTimer t;
    t.start();
    while (!player->isClosing() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(player->isClosing());
    EXPECT_EQ(player->core().state().nextFrame, 8);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

TEST_F(Closing, TheClocksFaultsReachTheWindow) {
    // Which of the clock's calls fails, seen by the message the window shows at
    // the opening; closing then stops what was started.
    struct Case {
        HandClock::Faults faults;
        QString atOpening;
    };
    const Case cases[] = {
        {{.begin = true}, "设置定时器失败"},
        {{.frameTimer = true}, "设置定时器1失败"},
        {{.cursorTimer = true}, "设置定时器2失败"},
    };
    glideSubSteps = true;  // the clock is meant to start
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atOpening.toStdString());
        clockFaults = c.faults;
        open(singlePlayer(32, 24, 6, windowedOptions()));
        EXPECT_EQ(messages, QStringList{c.atOpening});
        hand.faults = {};
        player->close();
        EXPECT_EQ(hand.liveTimers(), 0);
        EXPECT_EQ(hand.openPeriods, 0);
        messages.clear();
    }
}

}  // namespace
