#pragma once
// JSON as the text of a <script type="application/json"> in the pages rectool
// writes: ASCII only (the pages are windows-1252, so every other character is
// \uXXXX) and no '<' (written \u003c, so that no text read off a recording's
// screen can end the element). The page reads it back with JSON.parse.
#include <string>
#include <string_view>

namespace rectool {

// Throws std::invalid_argument when `json` is not JSON.
std::string scriptJson(std::string_view json);

}  // namespace rectool
