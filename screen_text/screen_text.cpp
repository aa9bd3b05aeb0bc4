#include "screen_text/screen_text.h"

#include <algorithm>
#include <tuple>

#include "format/frame_reader.h"
#include "format/picture_builder.h"
#include "screen_text/dirty_regions.h"
#include "screen_text/known_lines.h"

namespace screen_text {
namespace {

// Room around a region when it is read: glyphs at its edge need some
// background around them to be read.
constexpr int kMargin = 6;

// A piece of a line younger than this when the line goes on to its right was
// read while the typing paused.
constexpr std::int64_t kTypingMs = 5000;

// True when `change` lies on the line of `text` and goes on from it to the
// right: it starts in its right half or after it, no further than a few
// letters, and shares most of its height.
bool growsRightOf(const Box& text, const Box& change) {
    const int shared = std::min(text.bottom(), change.bottom()) - std::max(text.y, change.y);
    return !text.empty() && !change.empty() && shared * 2 >= text.height && change.x >= text.x + text.width / 2 &&
           change.x <= text.right() + text.height;
}

// The smallest box around the pixels of `r` that differ between `before` (the
// rectangle's old pixels, its own size) and the picture now.
Box changedWithin(const rec::Image& before, const rec::Image& now, const Box& r) {
    int l = r.width, t = r.height, rr = -1, b = -1;
    for (int y = 0; y < r.height; ++y) {
        const std::uint32_t* old = before.row(y);
        const std::uint32_t* cur = now.row(r.y + y) + r.x;
        for (int x = 0; x < r.width; ++x) {
            if (old[x] == cur[x]) continue;
            l = std::min(l, x);
            rr = std::max(rr, x);
            t = std::min(t, y);
            b = std::max(b, y);
        }
    }
    if (rr < 0) return {};
    return {r.x + l, r.y + t, rr - l + 1, b - t + 1};
}

class SectionReader {
public:
    SectionReader(int section, LineReader& reader, const TextOptions& options, const rec::Image& picture)
        : section_(section),
          reader_(reader),
          options_(options),
          picture_(picture),
          regions_(picture.width, picture.height) {}

    // A rectangle that changed at `ms`: texts it touches went away then, and
    // their place is read again with the change, so a line that changed in
    // part is read whole. A line being typed grows to the right a word at a
    // time: a piece of it read while the typing paused is not a text of its
    // own but the start of the line, read again whole with what follows.
    void changed(const Box& box, std::int64_t ms) {
        for (auto it = shown_.begin(); it != shown_.end();) {
            const bool grows = growsRightOf(it->box, box) && ms - it->startMs < kTypingMs;
            if (!touches(it->box, box) && !grows) {
                ++it;
                continue;
            }
            regions_.change(it->box, ms);
            if (!grows) {
                it->endMs = ms;
                done_.push_back(std::move(*it));
            }
            it = shown_.erase(it);
        }
        regions_.change(box, ms);
    }

    void readSettled(std::int64_t nowMs) {
        for (const auto& r : regions_.takeSettled(nowMs, options_.stillMs)) read(r);
    }

    // `readPending`: read what has not been yet (false when stopping early).
    std::vector<ScreenText> finish(std::int64_t endMs, bool readPending) {
        if (readPending)
            for (const auto& r : regions_.takeLeft()) read(r);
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

private:
    // The lines of a settled region: those read before and now elsewhere
    // (scrolled) are found by their pixels; the rest is read.
    void read(const DirtyRegions::Region& r) {
        const Box padded =
            clippedTo({r.box.x - kMargin, r.box.y - kMargin, r.box.width + 2 * kMargin, r.box.height + 2 * kMargin},
                      picture_.width, picture_.height);
        std::vector<Line> lines;
        std::vector<Box> movedBoxes;
        for (KnownLines::Found& f : known_.findIn(picture_, padded)) {
            movedBoxes.push_back(f.box);
            lines.push_back({std::move(f.text), f.box, 100});
        }
        const std::size_t moved = lines.size();
        if (moved == 0) {
            for (Line& l : reader_.read(picture_, padded, options_.minConfidence)) lines.push_back(std::move(l));
        } else {
            const rec::Image rest = withBoxesCleared(picture_, padded, movedBoxes);
            const Box ink = inkedRows(rest);
            if (!ink.empty()) {
                for (Line& l : reader_.read(rest, {0, ink.y - kMargin, rest.width, ink.height + 2 * kMargin},
                                            options_.minConfidence)) {
                    l.box.x += padded.x;
                    l.box.y += padded.y;
                    lines.push_back(std::move(l));
                }
            }
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            // A neighbour cut by the margin, or one inside the region's
            // bounds that is still changing, is read when its own place settles.
            const int cx = line.box.x + line.box.width / 2, cy = line.box.y + line.box.height / 2;
            if (!touches(r.box, {cx, cy, 1, 1}) || regions_.pendingWithin(line.box)) continue;
            if (i >= moved) known_.add(picture_, line.box, line.text);
            // Still on screen from an earlier reading (the region took in a
            // neighbour that did not change): the same text, not a new one.
            const bool known = std::any_of(shown_.begin(), shown_.end(), [&](const ScreenText& t) {
                return t.text == line.text && touches(t.box, line.box);
            });
            if (known) continue;
            // The line's own tiles tell when it appeared: the region may have
            // waited for a neighbour that changed later.
            const std::int64_t start = std::max<std::int64_t>(0, regions_.lastChange(line.box));
            shown_.push_back({section_, start, start, std::move(line.text), line.box});
        }
    }

    int section_;
    LineReader& reader_;
    const TextOptions& options_;
    const rec::Image& picture_;
    DirtyRegions regions_;
    KnownLines known_;
    std::vector<ScreenText> shown_, done_;
};

}  // namespace

std::vector<ScreenText> readSectionText(const rec::Recording& recording, int section, LineReader& reader,
                                        const TextOptions& options, const TextProgress& progress,
                                        const std::atomic<bool>* stop) {
    const rec::Section& s = recording.section(section);
    const std::int32_t count = s.header.frameCount;
    const std::int64_t interval = std::max<std::int32_t>(0, s.header.frameInterval);
    rec::FrameReader records(recording.bytes(), s);
    rec::PictureBuilder builder(s);
    SectionReader texts(section, reader, options, builder.picture());

    records.seekToFirstRecord();
    std::vector<std::pair<Box, rec::Image>> before;
    for (std::int32_t k = 0; k < count; ++k) {
        if (stop && stop->load()) return texts.finish(k * interval, false);
        const rec::FrameRecord record = records.readRecord(k);
        const rec::Image& picture = builder.picture();
        // The blocks' old pixels, to find what really changed: a key frame
        // redraws the whole picture, most of it as it was.
        before.clear();
        for (const rec::RecordBlock& b : record.blocks) {
            const Box box{std::max(0, b.left), std::max(0, b.top),
                          std::min(picture.width, b.right) - std::max(0, b.left),
                          std::min(picture.height, b.bottom) - std::max(0, b.top)};
            if (box.empty()) continue;
            rec::Image old(box.width, box.height);
            rec::copyRect(picture, box.x, box.y, old);
            before.emplace_back(box, std::move(old));
        }
        builder.apply(record);
        const std::int64_t ms = k * interval;
        for (const auto& [box, old] : before) texts.changed(changedWithin(old, picture, box), ms);
        texts.readSettled(ms);
        if (progress) progress(k + 1, count);
    }
    return texts.finish(static_cast<std::int64_t>(count) * interval, true);
}

std::vector<ScreenText> readSectionText(const rec::Recording& recording, int section, const TextOptions& options,
                                        const TextProgress& progress, const std::atomic<bool>* stop) {
    LineReader reader(options.languages);
    return readSectionText(recording, section, reader, options, progress, stop);
}

}  // namespace screen_text
