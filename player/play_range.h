#pragma once
// The play range: frames [first, end) of one section, played instead of the
// whole section: the option text's "playfromto(a,b)", the page's range,
// rectool's --range. Its rules live here: which section a range names, where
// it ends, and how one asked for is kept inside its section.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace rec {
class Recording;
}

namespace player {

struct PlayRange {
    int section = 0;
    std::int32_t first = 0, end = 0;  // frames [first, end)

    bool covers(int s) const { return s == section; }
    std::int32_t last() const { return end - 1; }
    // True when it holds a frame and every one of its frames is one of a
    // section of `frameCount` frames.
    bool fits(std::int32_t frameCount) const { return 0 <= first && first < end && end <= frameCount; }
    // Kept inside a section of `frameCount` frames, at least one frame long;
    // empty for a section without frames.
    std::optional<PlayRange> keptWithin(std::int32_t frameCount) const;
    bool operator==(const PlayRange&) const = default;
};

// The section a range asked for names: `named` when a section is named, else
// the only section of a player of one; none of a player of several played
// whole (the page's range, rectool's --range without --section).
std::optional<int> rangeSection(int sectionCount, std::optional<int> named);

// The range a player plays `recording` with: frames [first, end) a driver
// asks for, in the section rangeSection gives; without one, the option text's
// "playfromto(a,b)" (frames a to b - 1), which only a single-section player
// reads. Empty when neither applies.
std::optional<PlayRange> playerRange(const rec::Recording& recording,
                                     const std::optional<std::pair<std::int32_t, std::int32_t>>& asked,
                                     const std::string& commandLine);

}  // namespace player
