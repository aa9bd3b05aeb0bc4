#pragma once
// UTF-8 to code points and back, for the search's keys, which are taken
// over code points (a Chinese character is one, whatever its bytes).
#include <string>
#include <string_view>

namespace rectool {

void appendUtf8(std::string& out, char32_t c);
std::string utf8Of(std::u32string_view text);

// Each broken sequence is one U+FFFD.
std::u32string codePointsOf(std::string_view utf8);

}  // namespace rectool
