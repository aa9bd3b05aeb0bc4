/*
 * Picks the frames to play: a range asked for is taken before the option text, and its bounds
 * leave playerRange unclamped, as keptWithin is a separate step for when the frame count is known.
 */
#include "player/play_range.h"

#include <algorithm>

#include "format/recording.h"
#include "format/stream_header.h"

namespace player {

std::optional<PlayRange> PlayRange::keptWithin(std::int32_t frameCount) const {
    if (frameCount <= 0) return std::nullopt;
    const std::int32_t f = std::clamp(first, 0, frameCount - 1);
    // f is at most frameCount - 1, so f + 1 is a valid lower bound and one frame remains: with 10
    // frames, [50, 60) becomes [9, 10).
    return PlayRange{section, f, std::clamp(end, f + 1, frameCount)};
}

std::optional<int> rangeSection(int sectionCount, std::optional<int> named) {
    if (named) return named;
    if (sectionCount == 1) return 0;
    return std::nullopt;
}

std::optional<PlayRange> playerRange(const rec::Recording& recording,
                                     const std::optional<std::pair<std::int32_t, std::int32_t>>& asked,
                                     const std::string& commandLine) {
    if (asked) {
        const auto section = rangeSection(recording.sectionCount(), std::nullopt);
        // Ends here without trying the option text.
        if (!section) return std::nullopt;
        return PlayRange{*section, asked->first, asked->second};
    }
    if (recording.multiSection()) return std::nullopt;
    try {
        if (auto r = rec::parsePlayRange(commandLine, recording.section(0).header.frameCount))
            return PlayRange{0, r->start, r->end};
    } catch (const rec::FormatError&) {  // a section that does not read plays nothing
    }
    return std::nullopt;
}

}  // namespace player
