/*
 * Turns raw mark records into a list sorted by frame with one mark a frame, and answers lookups on
 * that list. clickMarkAt searches it by halving and markedFrames copies its order, so both depend
 * on the order clickMarks leaves. The pointer clickMarkAt returns points into the caller's vector
 * and is good only while that vector stays unchanged.
 */
#include "format/click_marks.h"

#include <algorithm>
#include <string>

namespace rec {
namespace {

// The frame a frame line names: only a frame's own decimal text names one.
std::optional<std::int32_t> namedFrame(const std::string& line) {
    const std::optional<std::int32_t> f = parseInt(line);
    // Writing the number back and comparing rejects any other spelling of it that parseInt may
    // accept.
    if (!f || *f < 0 || std::to_string(*f) != line) return std::nullopt;
    return f;
}

MarkKind kindOf(const std::string& line) {
    if (line == "2") return MarkKind::Yellow;
    if (line == "3") return MarkKind::DoubleRed;
    return MarkKind::Red;
}

}  // namespace

std::vector<ClickMark> clickMarks(const std::vector<MarkRecord>& records) {
    std::vector<ClickMark> marks;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::optional<std::int32_t> frame = namedFrame(records[i].frameText);
        if (!frame) continue;
        // The second record of a pair is still visited by itself. Three records 0, 1, 2 naming
        // frame 5 push the marks of records 1, 2 and 2, and the first, record 1's, survives below.
        const bool pair = i + 1 < records.size() && records[i + 1].frameText == records[i].frameText;
        const MarkRecord& r = records[pair ? i + 1 : i];
        marks.push_back({*frame, r.x(), r.y(), kindOf(r.kind)});
    }
    // The first mark of each frame is the one it shows.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const ClickMark& a, const ClickMark& b) { return a.frame < b.frame; });
    marks.erase(std::unique(marks.begin(), marks.end(),
                            [](const ClickMark& a, const ClickMark& b) { return a.frame == b.frame; }),
                marks.end());
    return marks;
}

const ClickMark* clickMarkAt(const std::vector<ClickMark>& marks, std::int32_t frame) {
    auto it = std::lower_bound(marks.begin(), marks.end(), frame,
                               [](const ClickMark& m, std::int32_t f) { return m.frame < f; });
    return it != marks.end() && it->frame == frame ? &*it : nullptr;
}

std::vector<std::int32_t> markedFrames(const std::vector<ClickMark>& marks, std::int32_t frameCount) {
    std::vector<std::int32_t> frames;
    for (const ClickMark& m : marks)
        if (m.frame < frameCount) frames.push_back(m.frame);
    return frames;
}

}  // namespace rec
