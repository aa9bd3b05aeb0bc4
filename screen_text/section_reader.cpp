#include "screen_text/section_reader.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "screen_text/steady_caret.h"
#include "screen_text/text_lines.h"
#include "screen_text/whole_lines.h"

namespace screen_text {
namespace {

// Room around what is read: glyphs at its edge need some ground around them.
constexpr int kMargin = 6;

// A reading of a line younger than this when the line grows from it was read
// while the typing paused: a draft, not a text of its own.
constexpr std::int64_t kTypingMs = 5000;

rec::Rect grown(const rec::Rect& b, int by) {
    return {b.x - by, b.y - by, b.width + 2 * by, b.height + 2 * by};
}

// True when `a` and `b` lie on one line: they share most of the lower one's
// height and some width.
bool sameLine(const rec::Rect& a, const rec::Rect& b) {
    const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return shared * 2 >= std::min(a.height, b.height) && a.x < b.right() && b.x < a.right();
}

// Readings of one place differ by a pixel or two at their edges.
constexpr int kSlack = 3;

// Two readings of one place on screen, edge for edge.
bool samePlace(const rec::Rect& a, const rec::Rect& b) {
    return std::abs(a.x - b.x) <= kSlack && std::abs(a.y - b.y) <= kSlack &&
           std::abs(a.right() - b.right()) <= kSlack && std::abs(a.bottom() - b.bottom()) <= kSlack;
}

// `part` lies across no more of the line than `whole` does.
bool within(const rec::Rect& part, const rec::Rect& whole) {
    return part.x >= whole.x - kSlack && part.right() <= whole.right() + kSlack;
}

}  // namespace

SectionReader::SectionReader(int section, LineReader& reader, const TextOptions& options, const rec::Image& picture)
    : section_(section), reader_(reader), options_(options), picture_(picture), regions_(picture, options.stillMs) {}

// A change that touches a text ends it, and its place is read again with the
// change, so what is left of the line is read too. A change where only
// something restless draws (a caret's blink, a clock) ends nothing.
void SectionReader::changed(const rec::Rect& box, std::int64_t ms) {
    if (box.empty()) return;
    if (!regions_.restlessUnder(box, ms)) {
        for (auto it = shown_.begin(); it != shown_.end();) {
            if (!it->box.touches(box)) {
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
// being drawn on it or just past it (a letter being typed, a caret that has
// not blinked yet, a clock) waits (`last`: the section has ended, nothing
// will be).
void SectionReader::readRegions(const std::vector<DirtyRegions::Region>& regions, std::int64_t nowMs, bool last) {
    std::vector<rec::Rect> lines;
    for (const DirtyRegions::Region& r : regions)
        for (const rec::Rect& line : wholeLines(picture_, r.box)) {
            const rec::Rect near = grown(line, kMargin);
            if (!last && regions_.drawingWithin(near, nowMs)) {
                regions_.putBack(line.clipped(picture_.width, picture_.height));
                continue;
            }
            // At the end, a line with a tile that never stood still (a clock)
            // was never whole.
            if (last && regions_.pendingWithin(near)) continue;
            // Two regions may touch one line: it is read once.
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
        }
    for (const rec::Rect& line : lines) readLine(line, nowMs);
}

// One line, alone on its ground: what lies around it cleared (the edge of a
// window, a neighbour's ink), and what a caret blinking on it or standing at
// its end draws. Lines read before and now elsewhere (scrolled) are found by
// their pixels; the rest is read. Only what lies on the line is reported.
void SectionReader::readLine(const rec::Rect& line, std::int64_t nowMs) {
    const rec::Rect padded = grown(line, kMargin).clipped(picture_.width, picture_.height);
    std::vector<Line> read;
    std::vector<rec::Rect> cleared = regions_.blinkingDrawing(padded, nowMs);
    for (KnownLines::Found& f : known_.findIn(picture_, padded)) {
        cleared.push_back(f.box);
        read.push_back({std::move(f.text), f.box, 100});
    }
    const std::size_t moved = read.size();
    // (withBoxesCleared clears a pixel around each box)
    cleared.push_back({padded.x, padded.y, padded.width, line.y - padded.y - 1});
    cleared.push_back({padded.x, line.bottom() + 1, padded.width, padded.bottom() - line.bottom() - 1});
    cleared.push_back({padded.x, padded.y, line.x - padded.x - 1, padded.height});
    cleared.push_back({line.right() + 1, padded.y, padded.right() - line.right() - 1, padded.height});
    const std::uint32_t ground = groundColour(picture_, line);
    rec::Image alone = withBoxesCleared(picture_, padded, cleared, ground);
    clearSteadyCaret(alone, {line.x - padded.x, line.y - padded.y, line.width, line.height}, ground);
    const rec::Rect ink = inkedRows(alone);
    if (!ink.empty())
        for (Line& l :
             reader_.read(alone, {0, ink.y - kMargin, alone.width, ink.height + 2 * kMargin}, options_.minConfidence)) {
            l.box.x += padded.x;
            l.box.y += padded.y;
            read.push_back(std::move(l));
        }
    for (std::size_t i = 0; i < read.size(); ++i)
        if (sameLine(line, read[i].box)) report(std::move(read[i]), i >= moved, nowMs);
}

void SectionReader::report(Line line, bool readNow, std::int64_t nowMs) {
    if (readNow) known_.add(picture_, line.box, line.text);
    // Still on screen from an earlier reading, untouched since (the line was
    // read again, or part of it, with a neighbour that changed): the same
    // text, not a new one.
    const bool shown = std::any_of(shown_.begin(), shown_.end(), [&](const ScreenText& t) {
        return (t.text == line.text && t.box.touches(line.box)) || samePlace(t.box, line.box) ||
               (sameLine(t.box, line.box) && within(line.box, t.box));
    });
    if (shown) return;
    // The line's own tiles tell when it stood whole: the region may have
    // waited for a neighbour that changed later.
    const std::int64_t start = std::max<std::int64_t>(0, regions_.lastChange(line.box, nowMs));
    // Ended by a change beside it (a caret moving on, a neighbour) and found
    // as it was: the same text, still shown.
    const auto same = std::find_if(done_.rbegin(), done_.rend(), [&](const ScreenText& t) {
        return t.endMs >= start && t.text == line.text && samePlace(t.box, line.box);
    });
    if (same != done_.rend()) {
        shown_.push_back(std::move(*same));
        done_.erase(std::next(same).base());
        return;
    }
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
                       [&](const ScreenText& s) { return s.text == t.text && !s.box.touches(t.box); });
}

}  // namespace screen_text
