// Watching at one's own pace: the playback rate, the idle limit that
// shortens still and silent stretches, the click marks and the sections.
#include <cmath>

#include "format/writer/wav_header.h"
#include "player/idle_timeline.h"
#include "player/virtual/virtual_playback.h"
#include "tests/player/core_fixture.h"
#include "tests/player/virtual_recorder.h"

namespace {

using namespace player_testing;

Played playVirtually(const Blob& file, player::VirtualOptions o) {
    BlockDrawer drawer;
    Played p = recordVirtually(rec::testing::opened(file), o, drawer);
    EXPECT_TRUE(p.result.ok) << p.result.error;
    return p;
}

std::vector<std::uint8_t> pcm16(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<std::uint8_t> wav =
        rec::pcmWavHeader(static_cast<std::uint32_t>(rate), 1, 16, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::int16_t s : samples) {
        wav.push_back(static_cast<std::uint8_t>(s));
        wav.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return wav;
}

// A tone of `dbfs` at 440 Hz over [fromS, toS) of a track of `seconds`.
std::vector<std::uint8_t> toneTrack(double seconds, double fromS, double toS, double dbfs, int rate = 8000) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate), 0);
    const double amplitude = 32767 * std::pow(10.0, dbfs / 20) * std::sqrt(2.0);
    for (std::size_t i = static_cast<std::size_t>(fromS * rate);
         i < static_cast<std::size_t>(toS * rate) && i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate)));
    return pcm16(s, rate);
}

TEST(VirtualRate, ShowsNormalSpeedsPicturesAtOneRthOfTheirTimes) {
    rec::SectionOptions o = windowedOptions(200);  // five glide steps a frame
    o.wav = toneTrack(3, 0, 3, -20);
    rec::testing::setCaption(o, "Caption", 10, 20);
    o.settings.drawMarks = 1;
    o.marks = {rec::testing::clickMark(3, 30, 20)};
    const Blob file = singlePlayer(96, 48, 9, o);
    const Played normal = playVirtually(file, {});
    ASSERT_GT(normal.shots.size(), 12u) << "frame steps and the glide's";
    for (double rate : {2.0, 0.5}) {
        SCOPED_TRACE(rate);
        player::VirtualOptions at;
        at.rate = rate;
        const Played p = playVirtually(file, at);
        ASSERT_EQ(p.shots.size(), normal.shots.size());
        for (std::size_t i = 0; i < p.shots.size(); ++i) {
            EXPECT_EQ(p.shots[i].ms, std::llround(static_cast<double>(normal.shots[i].ms) / rate)) << i;
            EXPECT_EQ(p.shots[i].frame, normal.shots[i].frame) << i;
            ASSERT_EQ(p.shots[i].picture, normal.shots[i].picture) << i;
        }
        EXPECT_EQ(p.result.endMs, std::llround(static_cast<double>(normal.result.endMs) / rate));
        char tempo[16];
        std::snprintf(tempo, sizeof tempo, "%g", rate);
        EXPECT_EQ(p.sound.at(1), std::string("0 play 0 x") + tempo) << "the sound at the rate, from the start";
    }
}

class Rate : public CoreTest {
protected:
    void openWithSound(std::int32_t interval = 100) {
        rec::SectionOptions o = windowedOptions(interval);
        o.wav = rec::testing::wavBytes(20000);
        open(singlePlayer(64, 48, 20, o), {}, true);
        step(3);
        audio.clear();
    }
    double framePeriod() const { return hand.liveFrameTimer().period; }
    double cursorPeriod() const {
        for (auto t = hand.timers.rbegin(); t != hand.timers.rend(); ++t)
            if (t->alive && t->kind == "cursor") return t->period;
        return 0;
    }
};

TEST_F(Rate, TakesEffectAtOnceWhilePlayingAndWhenPlayingResumesOtherwise) {
    openWithSound(100);  // the glide: two steps of 50 ms
    core->setRate(1.5);
    EXPECT_DOUBLE_EQ(framePeriod(), 100 / 1.5);
    EXPECT_DOUBLE_EQ(cursorPeriod(), 50 / 1.5);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop", "play 400 x1.5"})) << "the frame shown next, at the rate";
    EXPECT_EQ(state().rate, 1.5);

    // Paused: the timers and the sound wait for playing to resume.
    core->togglePause();
    audio.clear();
    core->setRate(0.5);
    EXPECT_DOUBLE_EQ(framePeriod(), 100 / 1.5);
    EXPECT_TRUE(audio.empty());
    core->togglePause();
    EXPECT_DOUBLE_EQ(framePeriod(), 200);
    EXPECT_DOUBLE_EQ(cursorPeriod(), 100);
    EXPECT_EQ(audio, (std::vector<std::string>{"play 400 x0.5"}));

    // Fast play keeps the author's fifth of the interval; the rate comes back after it.
    core->toggleFastPlay();
    core->setRate(2);
    EXPECT_DOUBLE_EQ(framePeriod(), 20);
    audio.clear();
    core->toggleFastPlay();
    EXPECT_DOUBLE_EQ(framePeriod(), 50);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop", "play 400 x2"}));

    // Kept within 0.25 to 4.
    core->setRate(10);
    EXPECT_EQ(state().rate, 4);
    core->setRate(0);
    EXPECT_EQ(state().rate, 0.25);
}

TEST_F(Rate, SectionsLoopsAndRestartsKeepIt) {
    open(threeSectionPlayer(1), {}, true);
    core->setRate(2);
    core->switchSection(1);
    EXPECT_DOUBLE_EQ(framePeriod(), 50);
    EXPECT_EQ(audio.back(), "play 0 x2");
    core->restart();
    EXPECT_EQ(state().rate, 2);
    step(10);  // past the last section: it loops to the first
    EXPECT_EQ(state().section, 0);
    EXPECT_DOUBLE_EQ(framePeriod(), 50);
}

TEST(Silence, IsEveryTenMillisecondsBelowMinus45Dbfs) {
    const auto frames = [](double dbfs) {
        // 1 s of a 100 ms interval recording, the tone over its middle fifth.
        return player::silentFrames(toneTrack(1, 0.4, 0.6, dbfs), 100, 10);
    };
    const std::vector<bool> quiet(10, true);
    EXPECT_EQ(frames(-50), quiet);
    std::vector<bool> heard = quiet;
    heard[4] = heard[5] = false;
    EXPECT_EQ(frames(-40), heard);
    // The last 10 ms may be cut short; it is measured over what it holds.
    std::vector<bool> endHeard(11, true);
    endHeard[10] = false;
    EXPECT_EQ(player::silentFrames(toneTrack(1.005, 1, 1.005, -43), 100, 11), endHeard);
    // A track no one can measure counts as sound throughout.
    EXPECT_EQ(player::silentFrames(rec::testing::wavBytes(100), 100, 3), std::vector<bool>(3, false));
}

TEST(IdleLimit, ShortensOnlyWhatIsStillAndSilent) {
    // 1 s frames: 0-4 change; 5-94 hold frame 4's picture, silent (90 s); 95-99
    // change; 100-129 hold still with a tone (speech); 130-159 hold the picture
    // while the cursor moves, silent; 160-162 change.
    rec::testing::Recording r;
    for (int n = 0; n < 163; ++n) {
        const int picture = n < 5 ? n : n < 95 ? 4 : n < 100 ? n : n < 160 ? 99 : n;
        r.frames.push_back(rec::testing::screenFrame(96, 48, picture));
        rec::CursorSample c{n >= 130 && n < 160 ? n - 100 : 20, 10, {}};
        if (n == 0) c.icon = rec::encodeIcon(rec::testing::cursorPicture(0xFF000000u), rec::IconEncoding::Bmp32);
        r.cursors.push_back(c);
    }
    rec::SectionOptions o = windowedOptions(1000);
    o.wav = toneTrack(163, 100, 130, -20);
    const Blob file = rec::testing::singlePlayer(rec::testing::writeSection(r, o));

    const auto recording = rec::testing::opened(file);
    EXPECT_EQ(player::idleCuts(recording->bytes(), recording->section(0), rec::Bytes(o.wav.data(), o.wav.size()), 2000),
              (std::vector<player::IdleCut>{{5, 89}}))
        << "the picture of frame 4 shows for 2 s instead of 91";

    player::VirtualOptions limited;
    limited.idleLimitMs = 2000;
    const Played p = playVirtually(file, limited);
    EXPECT_EQ(p.result.endMs, (163 - 89) * 1000);
    std::vector<std::int32_t> steps;
    for (const Shot& s : p.shots)
        if (s.frameStep) steps.push_back(s.frame);
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(std::vector<std::int32_t>(steps.begin(), steps.begin() + 6),
              (std::vector<std::int32_t>{0, 1, 2, 3, 4, 94}));
    EXPECT_EQ(steps.back(), 162);
    // The sound goes on from the frame shown after the cut: only silence was left out.
    EXPECT_EQ(std::vector<std::string>(p.sound.begin(), p.sound.begin() + 4),
              (std::vector<std::string>{"0 open", "0 play 0", "5000 stop", "5000 play 94000"}));
}

class Marks : public CoreTest {
protected:
    void openMarked() {
        rec::SectionOptions o = windowedOptions(100);
        o.settings.drawMarks = 1;
        o.marks = {rec::testing::clickMark(2, 20, 20), rec::testing::clickMark(5, 30, 20, "3"),
                   rec::testing::clickMark(7, 10, 10), rec::testing::clickMark(11, 10, 10)};  // 11 lies past the end
        o.marks[2].frameText = "07";  // a frame line with a leading zero marks no frame
        open(singlePlayer(64, 48, 10, o));
    }
};

TEST_F(Marks, NextAndPreviousShowTheMarkedFramesPaused) {
    openMarked();
    EXPECT_EQ(core->markFrames(), (std::vector<std::int32_t>{2, 5}));
    core->goToMark(1, player::Navigation::PauseFirst);
    EXPECT_EQ(state().nextFrame, 3);
    EXPECT_TRUE(state().paused);
    EXPECT_EQ(shown(), core->screen());
    EXPECT_EQ(core->frameBuffer(), expectedAt(2, false));
    core->goToMark(1, player::Navigation::PauseFirst);
    EXPECT_EQ(state().nextFrame, 6);
    core->goToMark(1, player::Navigation::PauseFirst);  // none after 5
    EXPECT_EQ(state().nextFrame, 6);
    core->goToMark(-1, player::Navigation::PauseFirst);
    EXPECT_EQ(state().nextFrame, 3);
    core->goToMark(-1, player::Navigation::PauseFirst);  // none before 2
    EXPECT_EQ(state().nextFrame, 3);
}

TEST_F(Marks, PlayingPausesAtEachMarkAndGoesOnWhenAsked) {
    openMarked();
    core->setPauseAtMarks(true);
    step(2);  // shows frame 2, which has a mark
    EXPECT_TRUE(state().paused);
    EXPECT_EQ(state().nextFrame, 3);
    core->togglePause();  // Space
    step(3);              // frames 3, 4, 5
    EXPECT_TRUE(state().paused);
    EXPECT_EQ(state().nextFrame, 6);
    core->togglePause();
    core->setPauseAtMarks(false);
    step(2);
    EXPECT_FALSE(state().paused);
}

TEST_F(Marks, SectionsFollowOneAnother) {
    open(threeSectionPlayer(0));
    core->goToSection(core->state().section - 1, player::Navigation::KeepPlaying);  // none before the first
    EXPECT_EQ(state().section, 0);
    core->goToSection(core->state().section + 1, player::Navigation::KeepPlaying);
    core->goToSection(core->state().section + 1, player::Navigation::KeepPlaying);
    EXPECT_EQ(state().section, 2);
    core->goToSection(core->state().section + 1, player::Navigation::KeepPlaying);  // none after the last
    EXPECT_EQ(state().section, 2);
    core->goToSection(core->state().section - 1, player::Navigation::KeepPlaying);
    EXPECT_EQ(state().section, 1);
    EXPECT_EQ(view.counter, "2/3");
}

}  // namespace
