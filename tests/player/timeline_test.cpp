// The timeline where its rules meet: a play range, idle cuts and a rate on a
// lesson of three sections (tests/support/timeline_lesson.h) whose moments are
// worked out by hand. For each moment, the recording's own time (what the
// page's position bar, ?t=, the find field and the site's links count) and
// the played time (what the export's video counts); and the core, playing
// each section on the virtual clock, shows every frame at the played time the
// timeline gives and ends each section where its chapter ends.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "player/timeline.h"
#include "tests/player/core_fixture.h"
#include "tests/player/virtual_recorder.h"
#include "tests/support/timeline_lesson.h"

namespace {

using player::PlayRange;
using player::Timeline;
using player::TimelinePosition;

struct Moment {
    int section;
    std::int32_t frame;
    std::int64_t own, played;
};

struct Case {
    const char* name;
    double rate;
    std::optional<PlayRange> range;
    std::int64_t idleLimitMs;
    std::int64_t duration;              // the recording's own time
    std::vector<std::int64_t> lengths;  // each section as played
    std::vector<Moment> moments;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"the whole lesson at 1x, no limit",
         1,
         std::nullopt,
         0,
         6200,
         {1000, 4800, 400},
         {{0, 9, 900, 900}, {1, 8, 2600, 2600}, {2, 3, 5950, 5950}}},
        // B's cuts pass over frames 4 to 7 and 12, 13: six of its frames.
        {"the idle limit at 1x",
         1,
         std::nullopt,
         600,
         6200,
         {1000, 3600, 400},
         {{1, 3, 1600, 1600},
          {1, 5, 2000, 1800},  // passed over: it shows when frame 8 does
          {1, 8, 2600, 1800},
          {1, 16, 4200, 3000},
          {2, 0, 5800, 4600}}},
        // Frames 2 to 19 of B; every frame lasts 2/3 of its interval.
        {"a range in B, the idle limit, 1.5x",
         1.5,
         PlayRange{1, 2, 20},
         600,
         5000,
         {667, 1600, 267},
         {{0, 9, 900, 600},
          {1, 2, 1000, 667},
          {1, 5, 1600, 934},
          {1, 8, 2200, 934},
          {1, 16, 3800, 1734},
          {1, 19, 4400, 2134},
          {2, 7, 4950, 2500}}},
        // The range starts inside the first still, after its cut's start: only
        // the second cut is met, and it stops before the range's last frame.
        {"a range from inside a still, 0.75x",
         0.75,
         PlayRange{1, 5, 14},
         600,
         3200,
         {1333, 2133, 533},
         {{1, 5, 1000, 1333}, {1, 12, 2400, 3200}, {1, 13, 2600, 3200}, {2, 0, 2800, 3466}}},
    };
    return all;
}

class TimelineTable : public ::testing::TestWithParam<Case> {};

TEST_P(TimelineTable, TheCorePlaysEachMomentWhereTheTimelineHasIt) {
    const Case& c = GetParam();
    const auto recording = rec::testing::opened(rec::testing::timelineLesson());
    Timeline t(Timeline::shapesOf(*recording), c.range, c.rate, c.idleLimitMs);
    ASSERT_EQ(t.sectionCount(), 3);

    // The core plays each section; its opening hands over the idle cuts.
    player_testing::BlockDrawer drawer;
    for (int s = 0; s < t.sectionCount(); ++s) {
        SCOPED_TRACE("section " + std::to_string(s));
        EXPECT_EQ(t.cutsKnown(s), c.idleLimitMs == 0);
        player::VirtualOptions o;
        o.section = s;
        o.rate = c.rate;
        o.idleLimitMs = c.idleLimitMs;
        if (t.ranged(s)) o.range = std::make_pair(t.firstFrame(s), t.endFrame(s));
        o.onOpened = [&](const player::OpenedSection& opened) {
            EXPECT_EQ(opened.track.empty(), s == 2) << "the track as unpacked";
            t.setCuts(s, {opened.cuts.begin(), opened.cuts.end()});
        };
        const player_testing::Played p = player_testing::recordVirtually(recording, o, drawer);
        ASSERT_TRUE(p.result.ok) << p.result.error;
        ASSERT_TRUE(t.cutsKnown(s));
        std::set<std::int32_t> shown;
        for (const player_testing::Shot& shot : p.shots) {
            if (!shot.frameStep) continue;
            shown.insert(shot.frame);
            EXPECT_EQ(t.playedStart(s) + shot.ms, t.playedTimeOf(s, shot.frame)) << "frame " << shot.frame;
            EXPECT_EQ(t.atPlayed(t.playedStart(s) + shot.ms), (TimelinePosition{s, shot.frame, 0}));
        }
        EXPECT_EQ(static_cast<std::int32_t>(shown.size()), t.shownFrames(s));
        EXPECT_EQ(p.result.endMs, t.playedLength(s));
        EXPECT_EQ(t.playedLength(s), c.lengths[static_cast<std::size_t>(s)]);
    }

    // The chapters: one section after another, as played.
    std::int64_t at = 0;
    const std::vector<player::TimelineChapter> chapters = t.chapters();
    ASSERT_EQ(chapters.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(chapters[static_cast<std::size_t>(s)],
                  (player::TimelineChapter{s, at, at + c.lengths[static_cast<std::size_t>(s)]}));
        at += c.lengths[static_cast<std::size_t>(s)];
    }
    EXPECT_EQ(t.playedDuration(), at);

    // Each moment alike in every part: the page's time and position, a text
    // that comes on screen with the frame (the find field's and the site's
    // moment), the export's time.
    EXPECT_EQ(t.duration(), c.duration);
    for (const Moment& m : c.moments) {
        SCOPED_TRACE("section " + std::to_string(m.section) + " frame " + std::to_string(m.frame));
        const std::int64_t interval = t.shape(m.section).interval;
        EXPECT_EQ(t.timeOf(m.section, m.frame), m.own);
        EXPECT_EQ(t.at(m.own), (TimelinePosition{m.section, m.frame, 0}));
        EXPECT_EQ(t.at(m.own + interval - 1), (TimelinePosition{m.section, m.frame, interval - 1}));
        EXPECT_EQ(t.momentOf(m.section, m.frame * interval, (m.frame + 2) * interval), m.own);
        EXPECT_EQ(t.playedTimeOf(m.section, m.frame), m.played);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TimelineTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

TEST(Timeline, EdgesOfTheRangeAndOfTheWhole) {
    // B as above with frames 2 to 19, between sections that play nothing.
    const Timeline t({{10, 100}, {0, 100}, {24, 200}, {5, 0}}, PlayRange{2, 2, 20});
    EXPECT_EQ(t.duration(), 1000 + 3600);
    EXPECT_EQ(t.sectionLength(1), 0);
    EXPECT_EQ(t.at(-50), (TimelinePosition{0, 0, 0}));
    EXPECT_EQ(t.at(1000), (TimelinePosition{2, 2, 0})) << "not the empty section at the same time";
    EXPECT_EQ(t.at(99999), (TimelinePosition{2, 19, 199})) << "past the end: the last frame played";
    EXPECT_EQ(t.timeOf(2, 0), 1000) << "a frame before the range: its first";
    EXPECT_EQ(t.timeOf(2, 23), 1000 + 17 * 200) << "after it: its last";
    EXPECT_EQ(t.timeOf(7, 0), 0);
    // Texts of B, in its own time from its frame 0 (the range is 400 to 4000 ms).
    EXPECT_EQ(t.momentOf(2, 0, 400), std::nullopt) << "gone before the range starts";
    EXPECT_EQ(t.momentOf(2, 100, 401), 1000) << "there when it starts";
    EXPECT_EQ(t.momentOf(2, 3999, 5000), 1000 + 3599);
    EXPECT_EQ(t.momentOf(2, 4000, 4100), std::nullopt) << "only after its end";
    EXPECT_EQ(t.momentOf(0, 300, 500), 300) << "a section without a range";
    EXPECT_EQ(t.momentOf(1, 0, 100), std::nullopt);
    EXPECT_EQ(t.chapters().size(), 2u);
    EXPECT_EQ(t.chapters()[1], (player::TimelineChapter{2, 1000, 4600}));
}

TEST(Timeline, AnotherIdleLimitForgetsTheCutsAndAnyRateLastsAtLeastAMillisecondAFrame) {
    Timeline t({{24, 200}, {10, 1}}, std::nullopt, 4, 600);
    EXPECT_FALSE(t.cutsKnown(0));
    EXPECT_EQ(t.playedLength(0), 24 * 50) << "unknown cuts: played whole";
    t.setCuts(0, {{4, 4}, {12, 2}, {22, 5}});
    EXPECT_EQ(t.cuts(0), (std::vector<player::IdleCut>{{4, 4}, {12, 2}})) << "none at the last frame";
    EXPECT_EQ(t.passedAt(0, 4), 4);
    EXPECT_EQ(t.passedAt(0, 5), 0);
    EXPECT_EQ(t.playedLength(0), 18 * 50);
    t.setIdleLimit(2000);
    EXPECT_FALSE(t.cutsKnown(0));
    EXPECT_EQ(t.passedAt(0, 4), 0);
    t.setIdleLimit(0);
    EXPECT_TRUE(t.cutsKnown(0));
    EXPECT_EQ(t.playedLength(1), 10) << "1 ms frames at 4x: the timers' shortest period";
}

// Which section a range names, and how one asked for is kept inside it: the
// one rule of recplay's option text, the page's range and rectool's --range.
TEST(PlayRangeRules, WhereARangeAppliesAndWhereItEnds) {
    EXPECT_EQ(player::rangeSection(1, std::nullopt), 0);
    EXPECT_EQ(player::rangeSection(3, std::nullopt), std::nullopt);
    EXPECT_EQ(player::rangeSection(3, 2), 2);
    EXPECT_EQ((PlayRange{0, 10, 21}.keptWithin(6)), (PlayRange{0, 5, 6}));
    EXPECT_EQ((PlayRange{0, -3, 2}.keptWithin(6)), (PlayRange{0, 0, 2}));
    EXPECT_EQ((PlayRange{0, 4, 2}.keptWithin(6)), (PlayRange{0, 4, 5}));
    EXPECT_EQ((PlayRange{0, 1, 2}.keptWithin(0)), std::nullopt);
    EXPECT_TRUE((PlayRange{0, 0, 6}.fits(6)));
    EXPECT_FALSE((PlayRange{0, 0, 7}.fits(6)));
    EXPECT_FALSE((PlayRange{0, 3, 3}.fits(6)));

    using rec::testing::opened;
    const rec::SectionWriter w = rec::testing::writeSection(rec::testing::makeRecording(32, 24, 12), {});
    const auto single = opened(rec::testing::singlePlayer(w));
    const auto tagged = opened(rec::writePlayerFile({}, {{"one", &w}}, {.multiSection = true}));
    const auto three = opened(rec::writePlayerFile({}, {{"a", &w}, {"b", &w}, {"c", &w}}, {.multiSection = true}));
    const std::pair<std::int32_t, std::int32_t> asked{3, 8};
    EXPECT_EQ(player::playerRange(*single, asked, ""), (PlayRange{0, 3, 8}));
    EXPECT_EQ(player::playerRange(*tagged, asked, ""), (PlayRange{0, 3, 8})) << "a player of one section";
    EXPECT_EQ(player::playerRange(*three, asked, ""), std::nullopt);
    EXPECT_EQ(player::playerRange(*single, std::nullopt, "playfromto(2,9)"), (PlayRange{0, 2, 9}));
    // The option text is the single-section player's own.
    EXPECT_EQ(player::playerRange(*tagged, std::nullopt, "playfromto(2,9)"), std::nullopt);
    EXPECT_EQ(player::playerRange(*single, std::nullopt, "playfromto(2,12)"), std::nullopt);
}

}  // namespace
