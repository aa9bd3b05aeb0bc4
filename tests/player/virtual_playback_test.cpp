// The virtual clock: the pictures the window would show, at the moments it
// would show them, and the sound commands with their times.
#include <algorithm>
#include <cmath>

#include "format/writer/player_writer.h"
#include "player/virtual/virtual_playback.h"
#include "tests/player/core_fixture.h"
#include "tests/player/virtual_recorder.h"

namespace {

using namespace player_testing;

class VirtualPlayback : public ::testing::Test {
protected:
    player::VirtualResult play(const Blob& file, player::VirtualOptions options = {}) {
        // A file that is no recording never reaches the clock: its opening says why.
        auto opened = rec::Recording::fromBytes(file, "test recording");
        if (!opened) {
            player::VirtualResult failed;
            failed.error = opened.error();
            return failed;
        }
        recording_ = std::make_shared<const rec::Recording>(std::move(*opened));
        Played p = recordVirtually(recording_, options, drawer);
        shots = std::move(p.shots);
        sound = std::move(p.sound);
        return p.result;
    }

    // Frame k of `section` as the library rebuilds it, the cursor drawn at
    // (x, y) when given, else at the frame's own place.
    rec::Image frameWithCursor(std::int32_t k, std::optional<std::pair<double, double>> at = {}, int section = 0) {
        auto rebuilt = rec::rebuildPicture(recording_->bytes(), recording_->section(section), k);
        rec::Image picture = rebuilt->picture;
        const int x = at ? static_cast<int>(std::trunc(at->first)) : rebuilt->cursor.x;
        const int y = at ? static_cast<int>(std::trunc(at->second)) : rebuilt->cursor.y;
        if (rebuilt->hasCursor) rec::drawImageBlended(picture, rebuilt->cursorIcon, x, y);
        return picture;
    }

    BlockDrawer drawer;
    std::vector<Shot> shots;
    std::vector<std::string> sound;

    std::shared_ptr<const rec::Recording> recording_;
};

// The test recordings' cursor walks from (2n - 3, n) at frame n.
std::pair<double, double> glide(int from, int s, int n) {
    const double fx = 2 * from - 3, fy = from;
    return {(2.0 * (from + 1) - 3 - fx) * s / n + fx, (1.0 * (from + 1) - fy) * s / n + fy};
}

TEST_F(VirtualPlayback, FramesShowAtTheirIntervalsAndTheSectionEndsAtTheNextTick) {
    // 100 ms: two cursor steps a frame; the first frame glides once, the others
    // (one step less after a frame step) hold still.
    const player::VirtualResult r = play(singlePlayer(64, 48, 6, windowedOptions(100)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.endMs, 600);
    EXPECT_EQ(r.frameInterval, 100);
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(shots.size(), 7u);
    EXPECT_EQ(shots[0].ms, 0);
    EXPECT_EQ(shots[0].picture, frameWithCursor(0));
    EXPECT_EQ(shots[1].ms, 50);
    EXPECT_FALSE(shots[1].frameStep);
    EXPECT_EQ(shots[1].picture, frameWithCursor(0, glide(0, 1, 2)));
    for (int k = 1; k < 6; ++k) {
        const Shot& s = shots[static_cast<std::size_t>(k + 1)];
        EXPECT_EQ(s.ms, k * 100);
        EXPECT_EQ(s.frame, k);
        EXPECT_TRUE(s.frameStep);
        EXPECT_EQ(s.picture, frameWithCursor(k)) << "frame " << k;
    }
}

TEST_F(VirtualPlayback, TheGlideTakesTheCursorTimersStepsAfterEachFrameStep) {
    // 200 ms: five cursor ticks a frame, 40 ms apart. The first frame glides
    // over 5 sub-steps; after a frame step the tick that comes with it is the
    // first of 4, and the fourth holds. The last frame has no next position:
    // its cursor stays. The cursor moves two pixels a frame here, so sub-steps
    // that land on the pixel of the one before show nothing new.
    const player::VirtualResult r = play(singlePlayer(64, 48, 3, windowedOptions(200)));
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<std::pair<std::int64_t, bool>> moments;
    for (const Shot& s : shots) moments.emplace_back(s.ms, s.frameStep);
    const std::vector<std::pair<std::int64_t, bool>> want = {
        {0, true}, {40, false}, {120, false}, {200, true}, {200, false}, {400, true},
    };
    EXPECT_EQ(moments, want);
    EXPECT_EQ(shots[1].picture, frameWithCursor(0, glide(0, 1, 5)));
    EXPECT_EQ(shots[2].picture, frameWithCursor(0, glide(0, 3, 5)));
    EXPECT_EQ(shots[4].picture, frameWithCursor(1, glide(1, 1, 4)));
    EXPECT_EQ(shots.back().picture, frameWithCursor(2));
    EXPECT_EQ(r.endMs, 600);

    // Settled: one picture a millisecond, the last one at it.
    player::VirtualOptions settled;
    settled.settledOnly = true;
    ASSERT_TRUE(play(singlePlayer(64, 48, 3, windowedOptions(200)), settled).ok);
    std::vector<std::int64_t> times;
    for (const Shot& s : shots) times.push_back(s.ms);
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 40, 120, 200, 400}));
    EXPECT_TRUE(shots[3].frameStep);
    EXPECT_EQ(shots[3].frame, 1);
    EXPECT_EQ(shots[3].picture, frameWithCursor(1, glide(1, 1, 4)));
}

TEST_F(VirtualPlayback, EveryPixelThatChangesIsInTheReportedArea) {
    // The window repaints only the reported area: caption, readout, rings and the
    // gliding cursor must each be inside it when they come and when they go.
    rec::SectionOptions o = windowedOptions(200);
    o.settings.showTime = 1;
    o.settings.drawMarks = 1;
    o.caption.captionText = "Caption";
    o.caption.captionX = 20;
    o.caption.captionY = 30;
    o.marks = {rec::testing::clickMark(2, 60, 30, "1"), rec::testing::clickMark(4, 60, 30, "3")};
    o.keyFrameSpacing = 3;
    const player::VirtualResult r = play(singlePlayer(160, 64, 9, o));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GT(drawer.ellipses, 2);
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const rec::Image& a = shots[i - 1].picture;
        const rec::Image& b = shots[i].picture;
        const rec::Rect c = shots[i].changed;
        int outside = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (a.at(x, y) != b.at(x, y) && !(x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height))
                    ++outside;
        EXPECT_EQ(outside, 0) << "picture " << i << " at " << shots[i].ms << " ms";
    }
}

TEST_F(VirtualPlayback, SoundCommandsComeWithTheirTimesAndARangeStartsTheTrackAtItsFrame) {
    rec::SectionOptions o = windowedOptions(100);
    o.wav = rec::testing::wavBytes(4000);
    const Blob file = singlePlayer(64, 48, 8, o);
    ASSERT_TRUE(play(file).ok);
    EXPECT_EQ(sound, (std::vector<std::string>{"0 open", "0 play 0", "800 close"}));

    player::VirtualOptions range;
    range.range = std::make_pair(2, 5);  // frames 2, 3 and 4
    const player::VirtualResult r = play(file, range);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(sound, (std::vector<std::string>{"0 open", "0 play 200", "300 close"}));
    std::vector<std::int32_t> frames;
    for (const Shot& s : shots)
        if (s.frameStep) frames.push_back(s.frame);
    EXPECT_EQ(frames, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(shots.front().picture, frameWithCursor(2));
}

TEST_F(VirtualPlayback, OverlaysCanBeLeftOutOrAdded) {
    rec::SectionOptions o = windowedOptions(100);
    o.caption.captionText = "Hello";
    o.caption.captionFontSize = 9;
    const Blob file = singlePlayer(160, 48, 4, o);

    player::VirtualOptions plain;
    plain.overlays.cursor = false;
    plain.overlays.caption = false;
    ASSERT_TRUE(play(file, plain).ok);
    ASSERT_EQ(shots.size(), 4u) << "no glide without a cursor";
    for (const Shot& s : shots) EXPECT_EQ(s.picture, rec::testing::screenFrame(160, 48, s.frame == 3 ? 2 : s.frame));
    EXPECT_TRUE(drawer.texts.empty());

    player::VirtualOptions timed;
    timed.overlays.time = player::Overlays::Time::Always;
    ASSERT_TRUE(play(file, timed).ok);
    EXPECT_EQ(std::count(drawer.texts.begin(), drawer.texts.end(), "Hello"), 4);
    EXPECT_EQ(std::count(drawer.texts.begin(), drawer.texts.end(), "0:0/0:0"), 3) << "a readout for frames 1 to 3";
}

TEST_F(VirtualPlayback, ASectionOfAMultiSectionPlayerPlaysAloneAndAStopEndsEarly) {
    rec::SectionWriter first = rec::testing::writeSection(rec::testing::makeRecording(64, 48, 3), windowedOptions(100));
    rec::SectionWriter second = rec::testing::writeSection(rec::testing::makeRecording(32, 24, 5), windowedOptions(50));
    const Blob file = rec::writePlayerFile({}, {{"one", &first}, {"two", &second}}, {.multiSection = true});
    player::VirtualOptions o;
    o.section = 1;
    const player::VirtualResult r = play(file, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.endMs, 250);
    EXPECT_EQ(shots.back().picture, frameWithCursor(4, std::nullopt, 1));

    int pictures = 0;
    o.drawer = &drawer;
    const player::VirtualResult stopped = player::playVirtually(
        recording_, o, [&](const player::VirtualPicture&) { ++pictures; }, {}, [&] { return pictures >= 2; });
    EXPECT_TRUE(stopped.ok);
    EXPECT_EQ(pictures, 2);
}

TEST_F(VirtualPlayback, LongFramesPassTheirIdleCursorTicksAtOnce) {
    // Ten minutes a frame: 15,000 cursor ticks a frame, of which only the
    // glide's few show anything; the rest must not be walked one by one.
    const player::VirtualResult r = play(singlePlayer(64, 48, 3, windowedOptions(600000)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.endMs, 1800000);
    std::vector<std::int32_t> steps;
    for (const Shot& s : shots)
        if (s.frameStep) steps.push_back(s.frame);
    EXPECT_EQ(steps, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(shots.back().picture, frameWithCursor(2));
}

TEST_F(VirtualPlayback, FilesThatAreNoRecordingsGiveTheirErrors) {
    player::VirtualResult r = play(Blob(300, 0x41));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    player::VirtualOptions o;
    o.section = 3;
    r = play(singlePlayer(32, 24, 2, windowedOptions()), o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "no section 3");
}

}  // namespace
