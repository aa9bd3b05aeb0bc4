/*
 * Lays a recording's sections out as a table of parts and answers from it which frame is on screen
 * at a moment and when a frame shows, in both time bases. Own-time starts and the total are summed
 * once, in the constructor. Played starts and lengths are worked out from the rate and the cuts at
 * every call, so a new rate or new cuts leave nothing stale. A changed idle limit drops the cuts,
 * so setCuts has to follow for a section before its played times count them again.
 */
#include "player/timeline.h"

#include <algorithm>
#include <cmath>

#include "format/recording.h"

namespace player {

Timeline::Timeline(std::vector<SectionShape> sections, std::optional<PlayRange> range, double rate,
                   std::int64_t idleLimitMs)
    : rate_(rate), idleLimitMs_(std::max<std::int64_t>(idleLimitMs, 0)) {
    for (const SectionShape& shape : sections) {
        Part p;
        p.shape = shape;
        // Otherwise end stays 0 and the length is 0, so sectionAt skips the part and at() never
        // divides by a zero interval.
        if (shape.frames > 0 && shape.interval > 0) p.end = shape.frames;
        p.cutsKnown = idleLimitMs_ == 0;
        sections_.push_back(std::move(p));
    }
    if (range && range->section >= 0 && range->section < sectionCount()) {
        Part& p = sections_[static_cast<std::size_t>(range->section)];
        // When nothing of the range is left, range_ is empty and the section keeps all its frames.
        range_ = range->keptWithin(p.end);
        if (range_) {
            p.first = range_->first;
            p.end = range_->end;
        }
    }
    // Starts are laid only now, since the range shortens its section. Two sections of 10 frames at
    // 100 ms with the range [2, 5) in the first: it lasts 300 ms, the second starts at 300, and
    // the whole is 1300.
    for (Part& p : sections_) {
        p.start = duration_;
        duration_ += static_cast<std::int64_t>(p.end - p.first) * p.shape.interval;
    }
}

std::vector<SectionShape> Timeline::shapesOf(const rec::Recording& recording) {
    std::vector<SectionShape> shapes;
    for (int i = 0; i < recording.sectionCount(); ++i) {
        try {
            const rec::StreamHeader& h = recording.section(i).header;
            shapes.push_back({h.frameCount, h.frameInterval});
        } catch (const rec::FormatError&) {
            // An empty shape holds the place, so that indices here stay those of the recording.
            shapes.push_back({});
        }
    }
    return shapes;
}

std::int64_t Timeline::sectionLength(int s) const {
    const Part& p = part(s);
    return static_cast<std::int64_t>(p.end - p.first) * p.shape.interval;
}

template <class Start, class Length>
int Timeline::sectionAt(std::int64_t ms, Start start, Length length) const {
    // The last section that plays and starts at or before `ms`; the first that
    // plays when none does.
    int found = -1;
    for (int s = 0; s < sectionCount(); ++s) {
        if (length(s) <= 0) continue;
        // Stopping here needs starts that never decrease. Until a section is found the start is
        // not compared, which is how a time before them all gets the first that plays.
        if (found >= 0 && start(s) > ms) break;
        found = s;
    }
    return found;
}

std::int64_t Timeline::timeOf(int s, std::int32_t frame) const {
    if (s < 0 || s >= sectionCount()) return 0;
    const Part& p = part(s);
    // std::clamp below needs first <= end - 1, which an empty part would break.
    if (p.end <= p.first) return p.start;
    return p.start + static_cast<std::int64_t>(std::clamp(frame, p.first, p.end - 1) - p.first) * p.shape.interval;
}

TimelinePosition Timeline::at(std::int64_t ms) const {
    const int s = sectionAt(
        ms, [this](int i) { return sectionStart(i); }, [this](int i) { return sectionLength(i); });
    if (s < 0) return {};
    const Part& p = part(s);
    // Stops 1 ms short of the end so that k stays on a played frame. With frames [2, 5) at 100 ms
    // from 0, 250 gives frame 4 at offset 50, and 999 becomes 299: frame 4 at offset 99.
    const std::int64_t into = std::clamp<std::int64_t>(ms - p.start, 0, sectionLength(s) - 1);
    const std::int64_t k = into / p.shape.interval;
    return {s, p.first + static_cast<std::int32_t>(k), into - k * p.shape.interval};
}

std::optional<std::int64_t> Timeline::momentOf(int s, std::int64_t fromMs, std::int64_t toMs) const {
    if (s < 0 || s >= sectionCount()) return std::nullopt;
    const Part& p = part(s);
    // Counted from frame 0, not from the range. For [2, 5) at 100 ms the window is 200 to 500: a
    // text from 150 to 250 gives the section's start, one from 300 gives 100 ms later, one ending
    // at 200 gives nothing.
    const std::int64_t from = static_cast<std::int64_t>(p.first) * p.shape.interval,
                       to = static_cast<std::int64_t>(p.end) * p.shape.interval;
    if (fromMs >= to || toMs <= from) return std::nullopt;
    return p.start + std::max<std::int64_t>(fromMs - from, 0);
}

void Timeline::setRate(double rate) {
    rate_ = rate;
}

void Timeline::setIdleLimit(std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    // The same limit again keeps the cuts already set; a negative one counts as 0.
    if (ms == idleLimitMs_) return;
    idleLimitMs_ = ms;
    for (Part& p : sections_) {
        p.cuts.clear();
        p.cutsKnown = ms == 0;
    }
}

void Timeline::setCuts(int s, std::vector<IdleCut> cuts) {
    Part& p = sections_.at(static_cast<std::size_t>(s));
    p.cuts.clear();
    p.cutsKnown = true;
    if (idleLimitMs_ == 0) return;
    // A cut takes effect when playing reaches its start, after the first frame
    // played; it never passes over the last frame played, nor over the
    // section's last two records (the frame step's rule).
    for (const IdleCut& c : cuts) {
        if (c.from <= p.first || c.from >= p.end - 1) continue;
        // For 100 frames all played, a cut of 20 from 90 becomes min(20, 9, 8) = 8: records 90 to
        // 97 are passed over, 98 and 99 still show.
        const std::int32_t count = std::min({c.count, p.end - 1 - c.from, p.shape.frames - 2 - c.from});
        if (count > 0) p.cuts.push_back({c.from, count});
    }
}

std::int32_t Timeline::passedAt(int s, std::int32_t frame) const {
    const std::vector<IdleCut>& cuts = part(s).cuts;
    const auto it =
        std::lower_bound(cuts.begin(), cuts.end(), frame, [](const IdleCut& c, std::int32_t f) { return c.from < f; });
    return it != cuts.end() && it->from == frame ? it->count : 0;
}

double Timeline::framePeriod(int s) const {
    return std::max(part(s).shape.interval / rate_, 1.0);
}

std::int32_t Timeline::shownFrames(int s) const {
    const Part& p = part(s);
    std::int32_t n = p.end - p.first;
    for (const IdleCut& c : p.cuts) n -= c.count;
    return n;
}

std::int64_t Timeline::playedLength(int s) const {
    // Rounded once over the whole, not per frame: 3 frames of 50 ms at rate 1.5 last 100 ms, not 3
    // x 33.
    return std::llround(framePeriod(s) * shownFrames(s));
}

std::int64_t Timeline::playedStart(int s) const {
    std::int64_t start = 0;
    for (int i = 0; i < s && i < sectionCount(); ++i) start += playedLength(i);
    return start;
}

std::int64_t Timeline::playedDuration() const {
    return playedStart(sectionCount());
}

std::int32_t Timeline::shownIndex(const Part& p, std::int32_t f) const {
    // Records of a cut before f are not shown; f inside a cut shows as the
    // frame after it does.
    std::int32_t n = f - p.first;
    // With first 0 and a cut of 5 from 10, frames 10, 12 and 15 all get index 10, and 16 gets 11.
    for (const IdleCut& c : p.cuts) n -= std::clamp(f - c.from, 0, c.count);
    return n;
}

std::int64_t Timeline::playedTimeOf(int s, std::int32_t frame) const {
    if (s < 0 || s >= sectionCount()) return 0;
    const Part& p = part(s);
    if (p.end <= p.first) return playedStart(s);
    const std::int32_t n = shownIndex(p, std::clamp(frame, p.first, p.end - 1));
    return playedStart(s) + std::llround(framePeriod(s) * n);
}

TimelinePosition Timeline::frameAtIndex(int s, std::int32_t n) const {
    const Part& p = part(s);
    std::int32_t f = p.first + n;
    // The inverse of shownIndex: with that same cut, index 9 is frame 9 and index 10 is frame 15.
    // The early stop needs ascending cuts too.
    for (const IdleCut& c : p.cuts) {
        if (c.from > f) break;
        f += c.count;
    }
    return {s, f, 0};
}

TimelinePosition Timeline::atPlayed(std::int64_t ms) const {
    const int s = sectionAt(
        ms, [this](int i) { return playedStart(i); }, [this](int i) { return playedLength(i); });
    if (s < 0) return {};
    const double period = framePeriod(s);
    const std::int32_t shown = shownFrames(s);
    const std::int64_t into = std::max<std::int64_t>(ms - playedStart(s), 0);
    auto showsAt = [period](std::int64_t n) { return std::llround(period * static_cast<double>(n)); };
    // The division is only a first guess, as show times are rounded. At a period of 33.33, 33 ms
    // gives n = 0, yet frame 1 shows at round(33.33) = 33, so the loops below move n to 1.
    std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(static_cast<double>(into) / period), shown - 1);
    while (n > 0 && showsAt(n) > into) --n;
    while (n + 1 < shown && showsAt(n + 1) <= into) ++n;
    TimelinePosition at = frameAtIndex(s, static_cast<std::int32_t>(n));
    // Past the end of the last section the frame stays the last one and the offset goes on
    // growing, where at() caps it.
    at.offsetMs = into - showsAt(n);
    return at;
}

std::vector<TimelineChapter> Timeline::chapters() const {
    std::vector<TimelineChapter> out;
    std::int64_t start = 0;
    for (int s = 0; s < sectionCount(); ++s) {
        const std::int64_t length = playedLength(s);
        if (length > 0) out.push_back({s, start, start + length});
        start += length;
    }
    return out;
}

}  // namespace player
