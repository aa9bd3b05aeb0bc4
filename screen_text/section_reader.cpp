#include "screen_text/section_reader.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "screen_text/text_lines.h"
#include "screen_text/whole_lines.h"

namespace screen_text {
namespace {

// Room around what is read: glyphs at its edge need some ground around them.
constexpr int kMargin = 6;

// A reading of a line younger than this when the line grows from it was read
// while the typing paused: a draft, not a text of its own.
constexpr std::int64_t kTypingMs = 5000;

Box grown(const Box& b, int by) {
    return {b.x - by, b.y - by, b.width + 2 * by, b.height + 2 * by};
}

// True when `a` and `b` lie on one line: they share most of the lower one's
// height and some width.
bool sameLine(const Box& a, const Box& b) {
    const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return shared * 2 >= std::min(a.height, b.height) && a.x < b.right() && b.x < a.right();
}

// Two readings of one place on screen, edge for edge.
bool samePlace(const Box& a, const Box& b) {
    constexpr int kSlack = 3;
    return std::abs(a.x - b.x) <= kSlack && std::abs(a.y - b.y) <= kSlack &&
           std::abs(a.right() - b.right()) <= kSlack && std::abs(a.bottom() - b.bottom()) <= kSlack;
}

// Boxes that lie within twice the margin of each other, joined: close lines
// are read in one go, as one block of text.
std::vector<std::pair<Box, std::vector<Box>>> gathered(const std::vector<Box>& lines) {
    std::vector<std::pair<Box, std::vector<Box>>> areas;
    for (const Box& line : lines) areas.push_back({line, {line}});
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < areas.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !joined; ++j) {
                if (!touches(areas[i].first, areas[j].first, 2 * kMargin)) continue;
                areas[i].first = unite(areas[i].first, areas[j].first);
                areas[i].second.insert(areas[i].second.end(), areas[j].second.begin(), areas[j].second.end());
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
    }
    return areas;
}

}  // namespace

SectionReader::SectionReader(int section, LineReader& reader, const TextOptions& options, const rec::Image& picture)
    : section_(section),
      reader_(reader),
      options_(options),
      picture_(picture),
      regions_(picture, options.stillMs) {}

// A change that touches a text ends it, and its place is read again with the
// change, so what is left of the line is read too. A change where only
// something restless draws (a caret's blink, a clock) ends nothing.
void SectionReader::changed(const Box& box, std::int64_t ms) {
    if (box.empty()) return;
    if (!regions_.restlessUnder(box, ms)) {
        for (auto it = shown_.begin(); it != shown_.end();) {
            if (!touches(it->box, box)) {
                ++it;
                continue;
            }
            regions_.change(it->box, ms);
            it->endMs = ms;
            done_.push_back(std::move(*it));
            it = shown_.erase(it);
        }
    }
    regions_.change(box, ms);
}

void SectionReader::readSettled(std::int64_t nowMs) {
    readRegions(regions_.takeSettled(nowMs), nowMs, false);
}

std::vector<ScreenText> SectionReader::finish(std::int64_t endMs, bool readPending) {
    if (readPending) readRegions(regions_.takeLeft(), endMs, true);
    for (ScreenText& t : shown_) {
        t.endMs = endMs;
        done_.push_back(std::move(t));
    }
    shown_.clear();
    std::sort(done_.begin(), done_.end(), [](const ScreenText& a, const ScreenText& b) {
        return std::tie(a.startMs, a.box.y, a.box.x, a.endMs) < std::tie(b.startMs, b.box.y, b.box.x, b.endMs);
    });
    return std::move(done_);
}

// The whole lines the settled regions touch; a line with something still
// being drawn on it waits (`last`: the section has ended, nothing will be).
void SectionReader::readRegions(const std::vector<DirtyRegions::Region>& regions, std::int64_t nowMs, bool last) {
    std::vector<Box> lines;
    for (const DirtyRegions::Region& r : regions)
        for (const Box& line : wholeLines(picture_, r.box)) {
            // A caret or a letter being typed just past the line's end is on it.
            const Box near = grown(line, kMargin);
            if (!last && regions_.busyWithin(near, nowMs)) {
                regions_.putBack(clippedTo(line, picture_.width, picture_.height));
                continue;
            }
            // At the end, a line with a tile that never stood still (a clock)
            // was never whole.
            if (last && regions_.pendingWithin(near)) continue;
            lines.push_back(line);
        }
    for (const auto& [area, its] : gathered(lines)) readLines(area, its, nowMs);
}

// The lines in `area`: those read before and now elsewhere (scrolled) are
// found by their pixels; the rest is read, leaving out what restless tiles
// draw there. Only what lies on `lines` is reported: the margin may take in
// a neighbour, which is read when its own place settles.
void SectionReader::readLines(const Box& area, const std::vector<Box>& lines, std::int64_t nowMs) {
    const Box padded = clippedTo(grown(area, kMargin), picture_.width, picture_.height);
    std::vector<Line> read;
    std::vector<Box> cleared = regions_.restlessDrawing(padded, nowMs);
    for (KnownLines::Found& f : known_.findIn(picture_, padded)) {
        cleared.push_back(f.box);
        read.push_back({std::move(f.text), f.box, 100});
    }
    const std::size_t moved = read.size();
    if (cleared.empty()) {
        for (Line& l : reader_.read(picture_, padded, options_.minConfidence)) read.push_back(std::move(l));
    } else {
        const rec::Image rest = withBoxesCleared(picture_, padded, cleared);
        const Box ink = inkedRows(rest);
        if (!ink.empty())
            for (Line& l : reader_.read(rest, {0, ink.y - kMargin, rest.width, ink.height + 2 * kMargin},
                                        options_.minConfidence)) {
                l.box.x += padded.x;
                l.box.y += padded.y;
                read.push_back(std::move(l));
            }
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
        const bool ours = std::any_of(lines.begin(), lines.end(), [&](const Box& l) { return sameLine(l, read[i].box); });
        if (ours) report(std::move(read[i]), i >= moved, nowMs);
    }
}

void SectionReader::report(Line line, bool readNow, std::int64_t nowMs) {
    if (readNow) known_.add(picture_, line.box, line.text);
    // Still on screen from an earlier reading (the line was read again with a
    // neighbour that changed): the same text, not a new one.
    const bool shown = std::any_of(shown_.begin(), shown_.end(), [&](const ScreenText& t) {
        return (t.text == line.text && touches(t.box, line.box)) || samePlace(t.box, line.box);
    });
    if (shown) return;
    // The line's own tiles tell when it stood whole: the region may have
    // waited for a neighbour that changed later.
    const std::int64_t start = std::max<std::int64_t>(0, regions_.lastChange(line.box, nowMs));
    replaceEarlierReadings(line, start);
    shown_.push_back({section_, start, start, std::move(line.text), line.box});
}

void SectionReader::replaceEarlierReadings(const Line& line, std::int64_t start) {
    auto draft = [&](const ScreenText& t) {
        return start - t.startMs < kTypingMs && grewFrom(t.text, line.text) && !shownElsewhere(t);
    };
    std::vector<ScreenText> replaced;
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!sameLine(it->box, line.box)) {
            ++it;
            continue;
        }
        replaced.push_back(std::move(*it));
        it = shown_.erase(it);
    }
    for (ScreenText& t : replaced) {
        if (draft(t)) continue;
        t.endMs = start;
        done_.push_back(std::move(t));
    }
    std::erase_if(done_, [&](const ScreenText& t) { return sameLine(t.box, line.box) && draft(t); });
}

bool SectionReader::shownElsewhere(const ScreenText& t) const {
    return std::any_of(shown_.begin(), shown_.end(),
                       [&](const ScreenText& s) { return s.text == t.text && !touches(s.box, t.box); });
}

}  // namespace screen_text
