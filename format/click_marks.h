#pragma once
// A section's click marks typed once, when the section is read: the mark
// each frame shows, which the rings, pausing at marks, going to a mark, the
// idle cuts, the thumbnails and the page read.
#include <cstdint>
#include <optional>
#include <vector>

#include "format/text_list.h"

namespace rec {

enum class MarkKind { Red, Yellow, DoubleRed };  // a red ring, a yellow one, two red ones

struct ClickMark {
    std::int32_t frame = 0;
    std::optional<std::int32_t> x, y;  // none: not a number in the recording, and the mark is not drawn
    MarkKind kind = MarkKind::Red;
    bool operator==(const ClickMark&) const = default;
};

// The mark each frame the records name shows, in frame order, one a frame.
// A frame line names frame k only as k's decimal text ("07" and " 7" name
// none); of the records naming k the first counts, or the record right after
// it when that one names k too. Kind "2" is yellow, "3" two red rings,
// anything else a red ring.
std::vector<ClickMark> clickMarks(const std::vector<MarkRecord>& records);

// The mark frame `frame` shows, or none.
const ClickMark* clickMarkAt(const std::vector<ClickMark>& marks, std::int32_t frame);

// The marked frames in [0, frameCount), in order.
std::vector<std::int32_t> markedFrames(const std::vector<ClickMark>& marks, std::int32_t frameCount);

}  // namespace rec
