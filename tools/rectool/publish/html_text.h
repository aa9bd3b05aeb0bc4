#pragma once
// Text and bytes inside the HTML files rectool writes, which are windows-1252
// (one byte a character, so that any bytes can travel as text).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/byte_reader.h"

namespace rectool {

// UTF-8 text as HTML text in ASCII: markup characters and every character
// beyond ASCII as character references (a Chinese title reads right in any
// encoding).
std::string htmlText(std::string_view utf8);

// A file name's bytes as a relative URL: every byte but letters, digits and
// "-._~" percent-escaped, so that a name in any encoding links to its file.
std::string urlPath(std::string_view bytes);

// Bytes as the text of a <script type="application/octet-stream"> in a
// windows-1252 page, where every byte is one character and the page reads
// them back one for one. Three things the HTML parser does to such text are
// undone: NUL arrives as U+FFFD (left as it is: no other byte becomes that),
// CR becomes LF, and "</" or "<!" could end the element. So every CR, and
// every '<' before '/' or '!', is written as LF, and `kinds` says what each LF
// of the text stands for: bits, most significant first, "0" a line feed,
// "10" a CR, "11" a '<', base64-coded. About 0.2% more than the bytes for
// compressed data, where escaping would cost 1 to 2%.
struct EmbeddedBytes {
    std::string text;
    std::string kinds;
};
EmbeddedBytes embedBytes(rec::Bytes bytes);

// The reverse of embedBytes, given the text as bytes (NUL for U+FFFD).
std::vector<std::uint8_t> embeddedBytes(std::string_view text, std::string_view kinds);

// `page` with each {{NAME}} replaced by its value (names not given stay).
std::string fillTemplate(const std::string& page, const std::vector<std::pair<std::string, std::string*>>& values);

// A data: URL of `bytes` of type `mime` (base64).
std::string dataUrl(std::string_view mime, const std::vector<std::uint8_t>& bytes);
std::string base64(const std::vector<std::uint8_t>& bytes);
// The bytes of padded base64 text; empty when it is not that.
std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text);

}  // namespace rectool
