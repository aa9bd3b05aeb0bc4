#pragma once
// UTF-8 and code points: what the text on screen, the site's search keys and
// the scripts rectool writes take apart and put together. A sequence that is
// not well-formed (a bad or missing continuation, an overlong form, a
// surrogate, a value past Unicode) is one broken byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace rec {

// The length of the well-formed UTF-8 sequence at the start of `s`; 0 when it
// is not one.
std::size_t utf8SequenceLength(std::string_view s);
// The code point of a well-formed sequence, `length` bytes at the start of `s`.
char32_t codePointOf(std::string_view s, std::size_t length);

// Each broken byte one U+FFFD.
std::u32string codePointsOf(std::string_view utf8);
void appendUtf8(std::string& out, char32_t c);
std::string utf8Of(std::u32string_view text);

}  // namespace rec
