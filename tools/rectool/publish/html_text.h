#pragma once
// Text and bytes inside the HTML files rectool writes, which are windows-1252
// (one byte a character, so that any bytes can travel as text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.h"

namespace rectool {

// UTF-8 text as HTML text in ASCII: markup characters and every character
// beyond ASCII as character references (a Chinese title reads right in any
// encoding).
std::string htmlText(std::string_view utf8);

// Appends `bytes` as the text of a <script type="application/octet-stream">:
// each byte one windows-1252 character, except NUL, CR (which the HTML parser
// would change), '<' (which could end the element) and '=' itself, written as
// '=' and the byte plus 0x40. The page reads them back character by character.
void appendEmbeddedBytes(std::string& out, rec::Bytes bytes);

// The reverse of appendEmbeddedBytes, given the characters as bytes.
std::vector<std::uint8_t> embeddedBytes(std::string_view text);

// A data: URL of `bytes` of type `mime` (base64).
std::string dataUrl(std::string_view mime, const std::vector<std::uint8_t>& bytes);

}  // namespace rectool
