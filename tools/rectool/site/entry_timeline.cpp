/*
 * Makes a player::Timeline from a recording or from catalogue sections, and fills a catalogue
 * section from a timeline already made.
 */
#include "tools/rectool/site/entry_timeline.h"

#include <algorithm>
#include <limits>

namespace rectool {

player::Timeline entryTimeline(const rec::Recording& recording) {
    return player::Timeline(player::Timeline::shapesOf(recording));
}

player::Timeline entryTimeline(const std::vector<SiteSection>& sections) {
    std::vector<player::SectionShape> shapes;
    for (const SiteSection& s : sections) {
        // A frame count and interval are used just when both are positive. Otherwise the length is
        // clamped to what an int32 holds: 3,000,000,000 ms becomes 2,147,483,647 and a negative
        // length becomes 0.
        if (s.frames > 0 && s.intervalMs > 0) shapes.push_back({s.frames, s.intervalMs});
        else  // a catalogue of the old form kept only the length: one frame that long
            shapes.push_back({1, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                     s.durationMs, 0, std::numeric_limits<std::int32_t>::max()))});
    }
    return player::Timeline(std::move(shapes));
}

SiteSection siteSection(const player::Timeline& timeline, int s, std::string caption) {
    const player::SectionShape& shape = timeline.shape(s);
    return {std::move(caption), timeline.sectionStart(s), timeline.sectionLength(s), shape.frames, shape.interval};
}

}  // namespace rectool
