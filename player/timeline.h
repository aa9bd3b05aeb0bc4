#pragma once
// The timeline: where each moment of a recording is, as every part that
// counts time asks it (the core's stepping, the export's plan and chapters,
// the page's position bar and jumps, the text index's moments). Its table:
// the sections one after another, each with the frames it plays (a play range
// takes frames [first, end) of its section), its frame interval, its start in
// the whole and, under an idle limit, the records its idle cuts pass over.
//
// Two time bases, both in ms from the start of the whole:
// - the recording's own time: frame k of a section starts (k - first) x
//   interval after the section's start, whatever the rate or the idle limit.
//   The readout, the position bar, ?t=, the find field, the text index and
//   the site's links count in it.
// - the played time: as the player plays it, the idle cuts' records passed
//   over and every frame lasting interval / rate (at least 1 ms): the n-th
//   frame a section shows (from 0) shows at round(n x period) after the
//   section's start, and the section ends one period after its last frame.
//   The export's video time, its chapters and its length count in it.
//
// A section's idle cuts need its sound track (idle_timeline.h): they are set
// where the track is unpacked already (the core, when it opens the section);
// until then the section counts as played without cuts, and cutsKnown says so.
#include <cstdint>
#include <optional>
#include <vector>

#include "player/idle_timeline.h"
#include "player/play_range.h"

namespace rec {
class Recording;
}

namespace player {

// A section's frames and its frame interval in ms.
struct SectionShape {
    std::int32_t frames = 0, interval = 0;
};

// A moment: the frame of a section on screen, and how far into it.
struct TimelinePosition {
    int section = 0;
    std::int32_t frame = 0;
    std::int64_t offsetMs = 0;
    bool operator==(const TimelinePosition&) const = default;
};

// A section's span of the played time.
struct TimelineChapter {
    int section = 0;
    std::int64_t startMs = 0, endMs = 0;
    bool operator==(const TimelineChapter&) const = default;
};

class Timeline {
public:
    Timeline() = default;
    // `range`, when given, is kept inside its section; a section without
    // frames or with an interval under 1 ms plays nothing.
    explicit Timeline(std::vector<SectionShape> sections, std::optional<PlayRange> range = {}, double rate = 1,
                      std::int64_t idleLimitMs = 0);
    // The sections of `recording` (one that does not read: none of its frames).
    static std::vector<SectionShape> shapesOf(const rec::Recording& recording);

    int sectionCount() const { return static_cast<int>(sections_.size()); }
    const SectionShape& shape(int s) const { return sections_.at(static_cast<std::size_t>(s)).shape; }
    // The play range as kept inside its section; empty without one.
    const std::optional<PlayRange>& range() const { return range_; }
    // True when the play range is section s's.
    bool ranged(int s) const { return range_ && range_->covers(s); }
    // The frames section s plays: [firstFrame, endFrame).
    std::int32_t firstFrame(int s) const { return part(s).first; }
    std::int32_t endFrame(int s) const { return part(s).end; }

    // ---- the recording's own time
    std::int64_t duration() const { return duration_; }
    std::int64_t sectionStart(int s) const { return part(s).start; }
    std::int64_t sectionLength(int s) const;
    // When frame `frame` of section s starts (a frame outside its frames
    // played: the nearest of them).
    std::int64_t timeOf(int s, std::int32_t frame) const;
    // The frame on screen at `ms` (before 0: the first; from the end on: the
    // last frame played).
    TimelinePosition at(std::int64_t ms) const;
    // A text on screen from `fromMs` to `toMs` of section s's own time (from
    // its frame 0, as the text index counts): the moment it comes into what is
    // played (its start, or the range's first frame when it was there before),
    // or empty when it is never on screen then.
    std::optional<std::int64_t> momentOf(int s, std::int64_t fromMs, std::int64_t toMs) const;

    // ---- watching at one's own pace
    double rate() const { return rate_; }
    void setRate(double rate);
    std::int64_t idleLimitMs() const { return idleLimitMs_; }
    // Another limit makes every section's cuts unknown (0: known, none).
    void setIdleLimit(std::int64_t ms);
    // Section s's idle cuts under the limit in force (idleCuts()).
    void setCuts(int s, std::vector<IdleCut> cuts);
    bool cutsKnown(int s) const { return part(s).cutsKnown; }
    // Those that take effect, each as many records as playing passes over.
    const std::vector<IdleCut>& cuts(int s) const { return part(s).cuts; }
    // How many records the idle limit passes over when the frame shown next is
    // `frame` (0: none): a cut that starts there, while playing, ending
    // before the last frame played.
    std::int32_t passedAt(int s, std::int32_t frame) const;

    // ---- the played time
    double framePeriod(int s) const;
    // How many frames section s shows: its frames played less those passed over.
    std::int32_t shownFrames(int s) const;
    std::int64_t playedLength(int s) const;
    std::int64_t playedStart(int s) const;
    std::int64_t playedDuration() const;
    // When frame `frame` of section s shows (a frame passed over: when the
    // frame after its cut shows; outside the frames played: the nearest).
    std::int64_t playedTimeOf(int s, std::int32_t frame) const;
    // The frame on screen at `ms` of the played time.
    TimelinePosition atPlayed(std::int64_t ms) const;
    // Every section that plays, one after another.
    std::vector<TimelineChapter> chapters() const;

private:
    struct Part {
        SectionShape shape;
        std::int32_t first = 0, end = 0;
        std::int64_t start = 0;  // own time
        bool cutsKnown = true;
        std::vector<IdleCut> cuts;  // those that take effect, their counts as played
    };
    const Part& part(int s) const { return sections_.at(static_cast<std::size_t>(s)); }
    // The shown index of frame f of a part (f within its frames).
    std::int32_t shownIndex(const Part& p, std::int32_t f) const;
    TimelinePosition frameAtIndex(int s, std::int32_t n) const;
    // The section a time falls in, of `starts` and `lengths` as given.
    template <class Start, class Length>
    int sectionAt(std::int64_t ms, Start start, Length length) const;

    std::vector<Part> sections_;
    std::optional<PlayRange> range_;
    std::int64_t duration_ = 0;
    double rate_ = 1;
    std::int64_t idleLimitMs_ = 0;
};

}  // namespace player
