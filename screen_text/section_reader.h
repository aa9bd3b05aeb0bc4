#pragma once
// Following what changes on one section's picture and turning it into texts:
// what changed is read as the whole lines it touches once they have stood
// still; a line still being drawn waits for the rest of it; a text lasts until
// a change touches it. A line typed in bursts is one text from when it stood
// whole, not the pieces read in its pauses.
#include <cstdint>
#include <vector>

#include "format/image.h"
#include "screen_text/dirty_regions.h"
#include "screen_text/known_lines.h"
#include "screen_text/line_reader.h"
#include "screen_text/screen_text.h"

namespace screen_text {

class SectionReader {
public:
    // `picture` is the section's picture as it is built, frame after frame.
    SectionReader(int section, LineReader& reader, const TextOptions& options, const rec::Image& picture);

    // The pixels of `box` changed at `ms`.
    void changed(const rec::Rect& box, std::int64_t ms);
    // Reads what has stood still long enough by `nowMs`.
    void readSettled(std::int64_t nowMs);
    // The texts, ordered by start, then top to bottom, left to right; those
    // still shown end at `endMs`. `readPending`: read what has not been yet
    // (false when stopping early).
    std::vector<ScreenText> finish(std::int64_t endMs, bool readPending);

private:
    void readRegions(const std::vector<DirtyRegions::Region>& regions, std::int64_t nowMs, bool last);
    void readLine(const rec::Rect& line, std::int64_t nowMs);
    void report(Line line, bool readNow, std::int64_t nowMs);
    // Readings of the same line before `line`, which starts at `start`:
    // those it grew from while being typed are dropped, the rest end.
    void replaceEarlierReadings(const Line& line, std::int64_t start);
    bool shownElsewhere(const ScreenText& t) const;

    int section_;
    LineReader& reader_;
    const TextOptions& options_;
    const rec::Image& picture_;
    DirtyRegions regions_;
    KnownLines known_;
    std::vector<ScreenText> shown_, done_;
};

}  // namespace screen_text
