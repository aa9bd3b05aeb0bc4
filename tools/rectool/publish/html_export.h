#pragma once
// rectool export FILE -o LESSON.html: one HTML file that plays the recording
// when opened, from disk or from any web server, with nothing loaded from
// elsewhere: the browser player's script (gzip-compressed, the WebAssembly
// module inside it) and the recording's sections (never the program they were
// appended to) travel inside the page as bytes, and the first picture is the
// poster shown before the player is ready. The texts read off the screen,
// when given, travel with it for the player's find field.
#include <cstdint>
#include <string>

#include "tools/rectool/common/play_request.h"

namespace rectool {

// Without a section: every section. The rate and idle limit are the player's
// at the start.
struct HtmlExportRequest : PlayRequest {
    std::string out;
    // The texts read off the sections exported, as JSON (screen_text/text_json.h),
    // numbered as the page's recording numbers them; empty: none.
    std::string textIndex;
};

struct HtmlExportFigures {
    std::int64_t recordingBytes = 0;  // the recording's bytes inside
    std::int64_t fileBytes = 0;       // the whole page
};

// Throws FileError for a file that is not a recording (or a section that does
// not read) and for an output that cannot be written, UsageError for a request
// the recording cannot meet; OUT is then not written.
HtmlExportFigures exportHtml(const HtmlExportRequest& request);

}  // namespace rectool
