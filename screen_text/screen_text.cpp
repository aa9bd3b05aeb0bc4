/*
 * Plays a section's frame records forward through one picture and hands the rectangles that really
 * changed to a SectionReader, which decides when text is read. For each record the old pixels are
 * copied, the record is applied, the differences are reported, and only then is settled text read.
 * Frame k stands at k times the frame interval.
 */
#include "screen_text/screen_text.h"

#include <algorithm>

#include "format/frame_reader.h"
#include "format/picture_builder.h"
#include "screen_text/section_reader.h"

namespace screen_text {
namespace {

// The smallest box around the pixels of `r` that differ between `before` (the
// rectangle's old pixels, its own size) and the picture now.
rec::Rect changedWithin(const rec::Image& before, const rec::Image& now, const rec::Rect& r) {
    // The edges start inside out, so the first differing pixel sets all four. With r.x = 100 and
    // differences in columns 10 to 14, the result has x 110 and width 14 - 10 + 1 = 5.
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

}  // namespace

std::vector<ScreenText> readSectionText(const rec::Recording& recording, int section, LineReader& reader,
                                        const TextOptions& options, const TextProgress& progress,
                                        const std::atomic<bool>* stop) {
    const rec::Section& s = recording.section(section);
    const std::int32_t count = s.header.frameCount;
    const std::int64_t interval = std::max<std::int32_t>(0, s.header.frameInterval);
    rec::FrameReader records(recording.bytes(), s);
    rec::PictureBuilder builder(s);
    // Follows the builder's own picture as records are applied, so the builder must outlive it.
    SectionReader texts(section, reader, options, builder.picture());

    records.seekToFirstRecord();
    std::vector<std::pair<rec::Rect, rec::Image>> before;
    for (std::int32_t k = 0; k < count; ++k) {
        if (stop && stop->load()) return texts.finish(k * interval, false);
        const rec::FrameRecord record = records.readRecord(k);
        const rec::Image& picture = builder.picture();
        // The blocks' old pixels, to find what really changed: a key frame
        // redraws the whole picture, most of it as it was.
        before.clear();
        for (const rec::RecordBlock& b : record.blocks) {
            // A block may hang over the picture's edge: left -4 and right 20 give x 0 and width
            // 20.
            const rec::Rect box{std::max(0, b.left), std::max(0, b.top),
                                std::min(picture.width, b.right) - std::max(0, b.left),
                                std::min(picture.height, b.bottom) - std::max(0, b.top)};
            if (box.empty()) continue;
            rec::Image old(box.width, box.height);
            rec::copyRect(picture, box.x, box.y, old);
            before.emplace_back(box, std::move(old));
        }
        builder.apply(record);
        const std::int64_t ms = k * interval;
        // The whole record's changes go in before readSettled, or a line this frame touched could
        // be read as settled. A block redrawn as it was gives an empty box, which is ignored.
        for (const auto& [box, old] : before) texts.changed(changedWithin(old, picture, box), ms);
        texts.readSettled(ms);
        if (progress) progress(k + 1, count);
    }
    // The last frame lasts one interval too: 10 frames of 200 ms end at 2000, not 1800.
    return texts.finish(static_cast<std::int64_t>(count) * interval, true);
}

std::vector<ScreenText> readSectionText(const rec::Recording& recording, int section, const TextOptions& options,
                                        const TextProgress& progress, const std::atomic<bool>* stop) {
    LineReader reader(options.languages);
    return readSectionText(recording, section, reader, options, progress, stop);
}

}  // namespace screen_text
