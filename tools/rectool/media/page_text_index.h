#pragma once
// The text index that `rectool export -o LESSON.html` puts in the page: the
// text read off the screen of the sections exported, for the player's find
// field.
#include <atomic>
#include <string>

#include "screen_text/screen_text.h"
#include "tools/rectool/common/play_request.h"

namespace rectool {

// The texts of the sections `q` exports, as JSON (screen_text/text_json.h),
// numbered as the page's recording numbers them (a section exported alone is
// section 0); with a range, only the texts on screen within it. Times stay
// from the section's start, as the index's form has them: the player counts
// them from where its range starts, as it counts its frames. A section whose
// frame records fail is one line on standard error and has no texts. Throws
// screen_text::MissingLanguage before reading anything, Interrupted when
// `stop` was set, and what chosenSections throws.
std::string pageTextIndex(const PlayRequest& q, const screen_text::TextOptions& options, const std::atomic<bool>& stop);

}  // namespace rectool
