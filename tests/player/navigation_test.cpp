// Navigation: showing any frame, stepping forward, the track bar's jump to a key
// frame, and the seek cache that rebuilds pictures.
#include <functional>

#include "tests/player/core_fixture.h"

namespace {

using namespace player_testing;

class Navigation : public CoreTest {
protected:
    // 14 frames, key frames at 0, 4, 8 and 12 (or only at 0), 100 ms apart.
    void openKeyed(int spacing = 4, bool withAudio = false) {
        rec::SectionOptions o = windowedOptions(100);
        o.keyFrameSpacing = spacing;
        if (withAudio) o.wav = rec::testing::wavBytes(3000);
        open(singlePlayer(64, 48, 14, o));
        audio.clear();
    }
};

TEST_F(Navigation, ShowFrameAtShowsAnyFrameAndLeavesTheStreamForTheNextStep) {
    struct Case {
        int spacing, from, target, thumb;
    };
    const Case cases[] = {
        {4, 6, 0, 0},   // frame 0: nothing rebuilt, the step decodes the full picture
        {4, 2, 5, 1},   // the frame after a key frame: the thumb on that key frame
        {4, 1, 13, 3},  // beyond the last key frame
        {4, 10, 9, 2},  // backwards
        {0, 3, 11, 0},  // a single pair: rebuilt from frame 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " to " << c.target);
        openKeyed(c.spacing);
        step(c.from);
        core->showFrameAt(c.target);
        EXPECT_EQ(core->state().nextFrame, c.target + 1);
        EXPECT_EQ(shown(), expectedAt(c.target));
        EXPECT_EQ(core->state().keyFrame, c.thumb) << "the last key frame at or before the frame shown";
        if (c.target + 1 < 14) {
            step();
            EXPECT_EQ(shown(), expectedAt(c.target + 1));
        }
        EXPECT_TRUE(view.messages.empty());
    }
}

// Every navigation command says what becomes of playing: PauseFirst leaves it
// paused on the new place, KeepPlaying goes on from there when it was playing.
TEST_F(Navigation, PauseFirstPausesAndKeepPlayingGoesOn) {
    using player::Navigation;
    struct Case {
        const char* what;
        std::function<void(player::PlaybackCore&, Navigation)> go;
        std::int32_t next;  // the frame the next step shows
    };
    const Case cases[] = {
        {"go to frame 9", [](player::PlaybackCore& c, Navigation h) { c.goToFrame(9, h); }, 10},
        {"a step on", [](player::PlaybackCore& c, Navigation h) { c.step(1, h); }, 4},
        {"a step back", [](player::PlaybackCore& c, Navigation h) { c.step(-1, h); }, 2},
    };
    for (const Case& c : cases) {
        for (Navigation how : {Navigation::PauseFirst, Navigation::KeepPlaying}) {
            for (bool paused : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << (how == Navigation::PauseFirst ? ", pause first" : ", keep playing")
                             << (paused ? ", paused" : ", playing"));
                openKeyed();
                step(2);  // frame 2 on screen
                if (paused) core->togglePause();
                c.go(*core, how);
                EXPECT_EQ(core->state().nextFrame, c.next);
                EXPECT_EQ(core->state().paused, paused || how == Navigation::PauseFirst);
                EXPECT_EQ(shown(), expectedAt(c.next - 1));
            }
        }
    }
}

// A place in another section: the switch, then the frame, playing on.
TEST_F(Navigation, GoToASectionsFrameSwitchesFirst) {
    open(rec::testing::threeSectionPlayer(0));
    core->goTo(2, 3, player::Navigation::KeepPlaying);
    EXPECT_EQ(core->state().section, 2);
    EXPECT_EQ(core->state().nextFrame, 4);
    EXPECT_FALSE(core->state().paused);
    core->goTo(1, 0, player::Navigation::PauseFirst);
    EXPECT_EQ(core->state().section, 1);
    EXPECT_EQ(core->state().nextFrame, 1);
    EXPECT_TRUE(core->state().paused);
    // Paused stays paused, into a section with sound and out of it.
    for (int section : {0, 1, 0}) {
        core->goTo(section, 2, player::Navigation::KeepPlaying);
        EXPECT_EQ(core->state().section, section);
        EXPECT_EQ(core->state().nextFrame, 3);
        EXPECT_TRUE(core->state().paused);
    }
}

TEST_F(Navigation, StepForwardStopsAtTheLastFrame) {
    openKeyed();
    core->togglePause();
    core->step(1, player::Navigation::PauseFirst);
    EXPECT_EQ(core->state().nextFrame, 2);
    EXPECT_EQ(shown(), expectedAt(1));
    core->showFrameAt(0);  // one frame back
    EXPECT_EQ(core->state().nextFrame, 1);
    EXPECT_EQ(shown(), expectedAt(0));
    for (int i = 0; i < 20; ++i) core->step(1, player::Navigation::PauseFirst);
    EXPECT_EQ(core->state().nextFrame, 14) << "the last frame; the end is never reached by stepping";
    EXPECT_EQ(view.closeRequests, 0);
    EXPECT_EQ(shown(), expectedAt(13));
    EXPECT_TRUE(core->state().paused);
}

TEST_F(Navigation, JumpToAKeyFrameResynchronisesTheSoundOnlyWhilePlaying) {
    struct Case {
        const char* state;
        std::vector<std::string> audio;
    };
    const Case cases[] = {{"playing", {"stop", "play 900"}}, {"paused", {}}, {"fast", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        openKeyed(4, true);
        step(2);
        const double targetX = core->state().glide.toX, targetY = core->state().glide.toY;
        if (std::string(c.state) == "paused") core->togglePause();
        if (std::string(c.state) == "fast") core->toggleFastPlay();
        audio.clear();
        ASSERT_TRUE(core->jumpToKeyFrame(2));  // key frame 8
        EXPECT_EQ(core->state().nextFrame, 9);
        EXPECT_EQ(core->frameBuffer(), expectedAt(8, false));
        EXPECT_EQ(audio, c.audio);
        EXPECT_EQ(core->state().gate, player::StepGate::Idle);
        EXPECT_EQ(core->state().glide.step, core->state().glide.steps) << "no glide for the jumped-to frame";
        // The cursor stands where the target was before the jump.
        rec::Image expected = expectedAt(8, false);
        rec::drawImageBlended(expected, cursorIconAt(8), static_cast<int>(targetX), static_cast<int>(targetY));
        EXPECT_EQ(shown(), expected);
        step();
        EXPECT_EQ(shown(), expectedAt(9));
        // Key frames that do not exist are refused and change nothing.
        EXPECT_FALSE(core->jumpToKeyFrame(4));
        EXPECT_FALSE(core->jumpToKeyFrame(-1));
        EXPECT_EQ(core->state().nextFrame, 10);
    }
}

class SeekCache : public CoreTest {};

TEST_F(SeekCache, PicturesAreTheSameWithTheCacheAfterOnePass) {
    rec::SectionOptions o = windowedOptions();
    o.keyFrameSpacing = 0;  // one key frame: without the cache every seek starts at frame 0
    open(singlePlayer(48, 32, 200, o));
    step(199);  // one pass of playback
    ASSERT_NE(core->seekCache(), nullptr);
    EXPECT_EQ(core->seekCache()->size(), 199u / core->seekCache()->spacing());
    for (std::int32_t t : {0, 1, 15, 16, 17, 100, 150, 198, 199, 37}) {
        core->showFrameAt(t);
        ASSERT_EQ(shown(), expectedAt(t)) << t;
        ASSERT_EQ(core->frameBuffer(), expectedAt(t, false)) << t;
    }
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(SeekCache, PicturesKeptAfterATrackBarJumpAreRight) {
    rec::SectionOptions o = windowedOptions();
    o.keyFrameSpacing = 50;
    open(singlePlayer(48, 32, 200, o));
    ASSERT_TRUE(core->jumpToKeyFrame(1));  // key frame 50, its cursor passed over
    step(30);                              // past frame 64, which the cache keeps
    ASSERT_NE(core->seekCache()->nearest(70), nullptr);
    EXPECT_EQ(core->seekCache()->nearest(70)->frame, 64);
    EXPECT_EQ(core->seekCache()->nearest(70)->state.cursor.x, 64 * 2 - 3);
    core->showFrameAt(70);
    EXPECT_EQ(shown(), expectedAt(70));
}

TEST_F(SeekCache, RebuildReportsItsProgressRecordByRecord) {
    open(singlePlayer(16, 12, 120, windowedOptions()));
    core->showFrameAt(100);  // the picture after frame 99, rebuilt from frame 0
    ASSERT_EQ(view.progress.size(), 99u);
    for (std::size_t i = 0; i < view.progress.size(); ++i)
        ASSERT_EQ(view.progress[i], std::make_pair(static_cast<std::int32_t>(i + 1), 99)) << i;
    view.progress.clear();
    core->jumpToKeyFrame(0);
    step();
    EXPECT_TRUE(view.progress.empty()) << "only a rebuild reports progress";
}

}  // namespace
