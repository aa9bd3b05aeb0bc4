#pragma once
// The text shown in a recording, read from the recorded picture alone (no
// cursor, caption, readout or rings). A section is decoded forward once; the
// changed rectangles of each frame record mark regions dirty, and a region is
// read once it has stayed unchanged for a while (or the section ends). So text
// is read once, whole, and a clock that changes every second is never read.
// Memory stays flat: the current picture and the pending regions.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/recording.h"
#include "format/rect.h"
#include "screen_text/line_reader.h"

namespace screen_text {

struct ScreenText {
    int section = 0;
    std::int64_t startMs = 0;  // from the section's start: when the text stood whole
    std::int64_t endMs = 0;    // when a change touched it, or the section's end
    std::string text;
    rec::Rect box;  // picture pixels
    bool operator==(const ScreenText&) const = default;
};

struct TextOptions {
    std::string languages = kDefaultLanguages;
    // How long a region must stay unchanged before it is read.
    std::int64_t stillMs = 1000;
    // Tesseract's line confidence (0..100). Below 60 what it returns from
    // screen text is mostly icons, borders and half-drawn glyphs taken for
    // letters; real UI text at the scale we read it scores 80 and more.
    float minConfidence = 60;
};

using TextProgress = std::function<void(std::int32_t framesDone, std::int32_t frameCount)>;

// The texts of section `section`, ordered by start time, then top to bottom,
// left to right. Throws rec::FormatError when the section or its frame records
// do not read. When `stop` becomes true it returns early with what it has.
std::vector<ScreenText> readSectionText(const rec::Recording& recording, int section, LineReader& reader,
                                        const TextOptions& options, const TextProgress& progress = {},
                                        const std::atomic<bool>* stop = nullptr);

// The same with a reader of its own for options.languages (throws
// MissingLanguage).
std::vector<ScreenText> readSectionText(const rec::Recording& recording, int section, const TextOptions& options,
                                        const TextProgress& progress = {}, const std::atomic<bool>* stop = nullptr);

}  // namespace screen_text
