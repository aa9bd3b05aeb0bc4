// The frame step: the screen after each step, the overlays, the marks,
// catching up after missed ticks, the end of the recording and the play range,
// and the cursor's glide between steps.
#include "tests/player/core_fixture.h"

namespace {

using namespace player_testing;

class FrameStep : public CoreTest {
protected:
    static rec::Image part(const rec::Image& image, int x, int y, int w, int h) {
        rec::Image p(w, h);
        rec::copyRect(image, x, y, p);
        return p;
    }
};

TEST_F(FrameStep, ShowsTheRebuiltPictureWithTheCursorAtEachFrame) {
    open(singlePlayer(64, 48, 12, windowedOptions()));
    ASSERT_EQ(core->state().nextFrame, 1);
    EXPECT_EQ(shown(), expectedAt(0));
    for (int k = 1; k < 12; ++k) {
        step();
        ASSERT_EQ(core->state().nextFrame, k + 1);
        ASSERT_EQ(shown(), expectedAt(k)) << "frame " << k;
        // The back buffer never holds the cursor.
        ASSERT_EQ(core->frameBuffer(), expectedAt(k, false)) << "frame " << k;
    }
    EXPECT_TRUE(view.messages.empty()) << view.messages.front();
}

// An I-beam cursor inverts the screen under it: light over the dark
// background and dark over the light window, never black over both.
TEST_F(FrameStep, InvertingCursorPixelsXorTheScreen) {
    rec::Image beam(8, 8, 0);
    for (int y = 0; y < 8; ++y) beam.row(y)[1] = beam.row(y)[5] = rec::invertingPixel(0xFFFFFF);
    rec::testing::Recording r = rec::testing::makeRecording(64, 48, 2);
    r.cursors[0] = {28, 10, rec::encodeIcon(beam, rec::IconEncoding::Bmp1)};  // columns 29 (light) and 33 (dark)
    r.cursors[1] = {28, 10, {}};
    open(rec::testing::singlePlayer(rec::testing::writeSection(r, windowedOptions())));
    const rec::Image picture = expectedAt(0, false);
    auto light = [&picture](int x) { return (picture.at(x, 12) >> 8 & 0xFF) > 0x80; };
    ASSERT_TRUE(light(29) && !light(33));
    for (int x : {29, 33})
        for (int y : {10, 17}) EXPECT_EQ(shown().at(x, y), picture.at(x, y) ^ 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(shown().at(30, 12), picture.at(30, 12));
}

TEST_F(FrameStep, ReportsTheReadout) {
    rec::SectionOptions o = windowedOptions(333);
    o.settings.setWindowTitle("Demo");
    open(singlePlayer(64, 48, 12, o));
    step(10);  // shows frame 10
    EXPECT_EQ(view.positions.back(), 10);
    EXPECT_EQ(view.readout, "帧: 11/12 时间: 0:3/0:3");
}

TEST_F(FrameStep, TimeReadoutStaysOneFrameAndLeavesNoTrace) {
    rec::SectionOptions o = windowedOptions();
    o.settings.showTime = 1;
    open(singlePlayer(160, 48, 12, o));
    auto areaOf = [](const rec::Image& img) { return part(img, 60, 0, 100, 20); };
    step(2);
    EXPECT_NE(areaOf(core->frameBuffer()), areaOf(expectedAt(2, false))) << "the readout is drawn";
    EXPECT_EQ(drawer.texts.back(), "0:0/0:1") << "the time after frame 2 of the whole";
    // The readout's pixels are saved before it is drawn: they are the picture's.
    EXPECT_EQ(core->composer().timeBitmap(), areaOf(expectedAt(2, false)));
    core->toggleShowTime();  // off: the next frame restores the area and draws no readout
    step();
    EXPECT_EQ(core->frameBuffer(), expectedAt(3, false));
}

TEST_F(FrameStep, CaptionIsWrittenIntoEveryFrame) {
    rec::SectionOptions o = windowedOptions();
    rec::testing::setCaption(o, "Hello", 30, 20, 12, "Arial", 0x0000FF);  // red
    open(singlePlayer(96, 48, 6, o));
    for (int k = 0; k < 4; ++k) {
        const rec::Image& fb = core->frameBuffer();
        const rec::Image plain = expectedAt(k, false);
        int red = 0, changedOutside = 0;
        for (int y = 0; y < fb.height; ++y)
            for (int x = 0; x < fb.width; ++x) {
                if (fb.at(x, y) == plain.at(x, y)) continue;
                if (x >= 30 && y >= 20) red += (fb.at(x, y) & 0xFFFFFF) == 0xFF0000;
                else ++changedOutside;
            }
        EXPECT_EQ(red, 5 * 6 * 10) << "frame " << k;
        EXPECT_EQ(changedOutside, 0) << "frame " << k;
        step();
    }
}

TEST_F(FrameStep, MarksDrawRingsOfTheirKindOnlyOnTheScreen) {
    rec::SectionOptions o = windowedOptions();
    o.settings.drawMarks = 1;
    auto mark = [](int frame, int kind) {
        rec::MarkRecord m;
        m.frameText = std::to_string(frame);
        m.xText = "40";
        m.yText = "30";
        m.kind = std::to_string(kind);
        m.unread = {"10", "10", "0", "0"};
        return m;
    };
    o.marks = {mark(2, 1), mark(4, 2), mark(6, 3)};
    open(singlePlayer(96, 64, 10, o));
    struct Case {
        int frame;
        std::uint32_t ring;
        bool outer;
    };
    for (Case c : {Case{2, 0xFF0000, false}, Case{4, 0xFFFF00, false}, Case{6, 0xFF0000, true}}) {
        step(c.frame - core->state().nextFrame + 1);
        ASSERT_EQ(core->state().nextFrame, c.frame + 1);
        EXPECT_TRUE(core->state().glide.holdsAtMark);
        auto rgb = [&](int x, int y) { return shown().at(x, y) & 0xFFFFFF; };
        EXPECT_EQ(rgb(40, 30 - 15), c.ring) << "frame " << c.frame;
        EXPECT_EQ(rgb(40 - 15, 30), c.ring) << "frame " << c.frame;
        EXPECT_EQ(rgb(40, 30 - 20) == 0xFF0000, c.outer) << "frame " << c.frame;
        EXPECT_EQ(core->frameBuffer(), expectedAt(c.frame, false)) << "rings stay out of the back buffer";
        step();
        EXPECT_FALSE(core->state().glide.holdsAtMark);
        EXPECT_EQ(shown(), expectedAt(c.frame + 1)) << "the next picture covers the rings";
    }
}

TEST_F(FrameStep, MissedTicksPassOverRecordsWithoutContent) {
    // Frames 3 and 4 repeat frame 2: their records carry no block and no cursor
    // image. The picture is 160 wide so that the time readout fits it.
    struct Case {
        int shownBefore;  // the last frame shown before the missed ticks
        int nextAfter;    // nextFrame after catching up
        bool showTime;
    };
    for (Case c : {Case{2, 5, false}, Case{3, 5, false}, Case{2, 5, true}}) {
        SCOPED_TRACE(testing::Message() << c.shownBefore << (c.showTime ? " with readout" : ""));
        rec::SectionOptions o = windowedOptions();
        o.settings.showTime = c.showTime ? 1 : 0;
        open(singlePlayer(160, 48, 12, o));
        step(c.shownBefore - 1);
        stepMissing(2);  // two ticks missed: up to two records passed over
        EXPECT_EQ(core->state().nextFrame, c.nextAfter);
        // The target is the cursor of the record shown next, and the stream stands
        // where that record's body begins.
        EXPECT_EQ(core->state().glide.toX, c.nextAfter * 2 - 3);
        // The readout of the frame before the passed records is taken out; the
        // passed records leave nothing else behind.
        if (c.showTime) core->toggleShowTime();
        step();
        EXPECT_EQ(core->frameBuffer(), expectedAt(c.nextAfter, false));
        EXPECT_EQ(shown(), expectedAt(c.nextAfter));
        step();
        EXPECT_EQ(shown(), expectedAt(c.nextAfter + 1));
    }
}

TEST_F(FrameStep, NoCatchingUpWhilePausedOrNearTheEnd) {
    // Frame 4 repeats frame 2 and could be passed over.
    open(singlePlayer(64, 48, 6, windowedOptions()));
    step(2);
    core->togglePause();
    stepMissing(2);  // shows frame 3, paused
    EXPECT_EQ(core->state().nextFrame, 4);
    open(singlePlayer(64, 48, 6, windowedOptions()));
    step(2);
    stepMissing(2);  // shows frame 3; nextFrame 4 = frameCount - 2: the last two records are never passed over
    EXPECT_EQ(core->state().nextFrame, 4);
}

TEST_F(FrameStep, EndOfRecording) {
    struct Case {
        const char* name;
        int loop;
        std::string commandLine;
        int stepsToEnd;  // steps until the step that ends
        bool closes;
    };
    for (const Case& c : {Case{"loop off", 0, "", 6, true}, Case{"loop on", 1, "", 6, false},
                          Case{"play range, loop on", 1, " PlayFromTo(2,4) ", 2, true}}) {
        SCOPED_TRACE(c.name);
        rec::SectionOptions o = windowedOptions();
        o.settings.loopPlay = c.loop;
        open(singlePlayer(64, 48, 6, o), c.commandLine);
        step(c.stepsToEnd - 1);
        EXPECT_EQ(view.closeRequests, 0);
        step();
        EXPECT_EQ(view.closeRequests, c.closes ? 1 : 0);
        if (!c.closes) {
            // Looping rewinds to key frame 0 through the track bar.
            EXPECT_EQ(core->state().nextFrame, 1);
            EXPECT_EQ(core->frameBuffer(), expectedAt(0, false));
            EXPECT_EQ(core->state().gate, player::StepGate::Idle);
        }
    }
}

TEST_F(FrameStep, PlayRangeStartsAtItsFirstFrame) {
    rec::SectionOptions o = windowedOptions(100);
    o.keyFrameSpacing = 4;
    o.wav = rec::testing::wavBytes(4000);
    open(singlePlayer(64, 48, 12, o), "playfromto(6,9)");
    EXPECT_TRUE(core->state().rangeActive);
    EXPECT_EQ(core->state().nextFrame, 7);
    EXPECT_EQ(core->frameBuffer(), expectedAt(6, false));
    EXPECT_EQ(core->state().keyFrameCount, 3);
    EXPECT_EQ(core->state().keyFrame, 1) << "the key frame at 4";
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(audio.back(), "play 600");
    step(2);  // frames 7 and 8; the step that would show 9 ends
    EXPECT_EQ(view.closeRequests, 0);
    step();
    EXPECT_EQ(view.closeRequests, 1);
}

TEST_F(FrameStep, PlayRangeNavigationKeepsThePictureAndTheRange) {
    // The readout is off: the area saved at the opening (frame 6's) must never
    // be put back into another frame's picture.
    rec::SectionOptions o = windowedOptions(100);
    o.keyFrameSpacing = 4;
    open(singlePlayer(64, 48, 12, o), "playfromto(6,9)");
    core->showFrameAt(1);
    EXPECT_EQ(core->frameBuffer(), expectedAt(1, false));
    EXPECT_EQ(core->state().keyFrame, 0) << "the last key frame at or before frame 1";
    ASSERT_TRUE(core->jumpToKeyFrame(0));
    step();
    EXPECT_EQ(core->frameBuffer(), expectedAt(1, false));
    // Stepping stops at the range's last frame instead of ending the player.
    core->togglePause();
    for (int i = 0; i < 10; ++i) core->step(1, player::Navigation::PauseFirst);
    EXPECT_EQ(core->state().nextFrame, 9);
    EXPECT_EQ(view.closeRequests, 0);
}

TEST_F(FrameStep, OnlyTheTrackBarsOwnStepRunsDuringItsJump) {
    open(singlePlayer(64, 48, 12, windowedOptions()));
    step(4);
    // A tick queued before the jump and delivered inside its step does nothing.
    std::int32_t inside = -1;
    view.duringPicture = [&] {
        view.duringPicture = {};
        core->onFrameTick();
        inside = core->state().nextFrame;
    };
    ASSERT_TRUE(core->jumpToKeyFrame(0));
    EXPECT_EQ(inside, 0) << "the jump's own step, before it moves on";
    EXPECT_EQ(core->state().nextFrame, 1);
    core->holdFrameSteps();  // held: a tick does nothing
    core->onFrameTick();
    EXPECT_EQ(core->state().nextFrame, 1);
    EXPECT_EQ(core->state().gate, player::StepGate::Held);
    core->releaseFrameSteps();
    step();
    EXPECT_EQ(core->state().nextFrame, 2);
}

TEST_F(FrameStep, CursorGlidesInSubSteps) {
    open(singlePlayer(96, 64, 10, windowedOptions(333)), {}, true);
    ASSERT_EQ(core->state().glide.stepsPerFrame, 8) << "as the clock sets it for 333 ms";
    step();  // shows frame 1: the glide runs from frame 1's cursor to frame 2's
    EXPECT_EQ(core->state().glide.steps, 7);
    const double fromX = core->state().glide.fromX, toX = core->state().glide.toX;
    const double fromY = core->state().glide.fromY, toY = core->state().glide.toY;
    for (int s = 1; s <= 6; ++s) {
        core->onCursorTick();
        rec::Image expected = expectedAt(1, false);
        rec::drawImageBlended(expected, cursorIconAt(1), static_cast<int>((toX - fromX) * s / 7 + fromX),
                              static_cast<int>((toY - fromY) * s / 7 + fromY));
        ASSERT_EQ(shown(), expected) << "sub-step " << s;
    }
    const rec::Image atSix = shown();
    core->onCursorTick();  // 7 and on: nothing moves
    EXPECT_EQ(shown(), atSix);
}

TEST_F(FrameStep, CursorHoldsAtAMarkForHalfTheFrame) {
    rec::SectionOptions o = windowedOptions(333);
    o.marks = {rec::testing::clickMark(2, 20, 20, "1")};
    open(singlePlayer(96, 64, 10, o), {}, true);
    step(2);  // frame 2 has the mark: N = 7
    const rec::Image start = shown();
    for (int s = 1; s <= 3; ++s) {
        core->onCursorTick();
        EXPECT_EQ(shown(), start) << "holds at sub-step " << s;
    }
    core->onCursorTick();  // 4 > 7 / 2: the glide restarts over the 3 sub-steps left
    EXPECT_EQ(core->state().glide.steps, 3);
    EXPECT_EQ(core->state().glide.step, 0);
    EXPECT_FALSE(core->state().glide.holdsAtMark);
    EXPECT_EQ(shown(), start);
    core->onCursorTick();
    core->onCursorTick();
    EXPECT_NE(shown(), start) << "two thirds of the way";
}

}  // namespace
