#pragma once
// JSON inside the scripts and pages rectool writes, escaped as the page's
// encoding needs and so that no text (read off a recording's screen, say) can
// end the element it is in: '<', '>' and '&' are written \u003c, \u003e and
// \u0026, and U+2028 and U+2029 (line ends to older JavaScript) \u2028 and
// \u2029. In a UTF-8 page the rest is UTF-8, a Chinese character three
// bytes. The self-playing page (rectool export -o X.html, and a site's
// recording pages) is windows-1252, one byte a character so that the
// recording's bytes can travel in it as text: there every character beyond
// ASCII is \uXXXX. The page reads it back with JSON.parse or as a script.
#include <string>
#include <string_view>

namespace rectool {

enum class PageCharset { Utf8, Windows1252 };

// `json` as such text. Throws std::invalid_argument when it is not JSON.
std::string scriptJson(std::string_view json, PageCharset charset);

// A UTF-8 text as a JSON string ("..." with the quotes) in a UTF-8 script or
// page; bytes that are not UTF-8 become U+FFFD.
void appendScriptString(std::string& out, std::string_view utf8);

}  // namespace rectool
