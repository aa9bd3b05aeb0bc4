#pragma once
// The text of several sections of a recording, read on up to N threads, each
// with its own reader (a section is read forward, so a section is the unit of
// work). Used by `rectool text`, the archive site and the HTML export.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "format/recording.h"
#include "screen_text/screen_text.h"

namespace screen_text {

struct SectionText {
    int section = 0;
    std::vector<ScreenText> texts;
    std::optional<std::string> error;  // the section's frame records do not read
};

// Frames read since the last call; called from the reading threads, one at a
// time.
using FramesRead = std::function<void(std::int64_t frames)>;

// The sections' texts in the order asked. Throws MissingLanguage before
// reading anything; a section that does not read carries its error. When
// `stop` becomes true it returns early with what it has.
std::vector<SectionText> readRecordingText(const rec::Recording& recording, const std::vector<int>& sections,
                                           const TextOptions& options, int jobs, const FramesRead& progress = {},
                                           const std::atomic<bool>* stop = nullptr);

// Every section's texts, in one list; the sections that do not read are left
// out (their errors are in `errors` when asked for).
std::vector<ScreenText> allTexts(const std::vector<SectionText>& sections, std::vector<std::string>* errors = nullptr);

}  // namespace screen_text
