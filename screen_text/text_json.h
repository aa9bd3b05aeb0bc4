#pragma once
// The texts of a recording as JSON, the one form every reader of them takes
// (`rectool text --json`, the site's catalogue, the pages' find field):
//   {"texts": [{"section": 0, "start": 1.25, "end": 4.0, "text": "Format Cells",
//               "box": [x, y, w, h]}, ...]}
// times in seconds from the section's start, boxes in picture pixels.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screen_text/screen_text.h"

namespace screen_text {

nlohmann::json textsJson(const std::vector<ScreenText>& texts);
// Throws nlohmann::json::exception when `json` is not of that shape.
std::vector<ScreenText> textsFromJson(const nlohmann::json& json);

// textsJson as text. The texts came from a recording: bytes that are not
// UTF-8 are replaced. `indent` -1 writes it on one line.
std::string textsJsonText(const std::vector<ScreenText>& texts, int indent = 2);

}  // namespace screen_text
