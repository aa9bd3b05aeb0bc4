/*
 * Takes UTF-8 apart into code points and puts it together again. utf8SequenceLength alone decides
 * what is well-formed, and codePointOf relies on that verdict without checking again, so it must
 * be given a nonzero length obtained from it.
 */
#include "format/utf8.h"

namespace rec {

std::size_t utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // Narrowing the second byte is what shuts out bad values that have the right shape: E0 80 80
    // is overlong, ED A0 80 is a surrogate, and F4 90 80 80 lies past U+10FFFF. C0 and C1 could
    // only start overlong forms, so they are no lead bytes at all.
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // The size test must come first, as b(1) reads the second byte.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

char32_t codePointOf(std::string_view s, std::size_t length) {
    const auto c = static_cast<unsigned char>(s[0]);
    char32_t code = length == 1 ? c : length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
    // Each further byte adds six bits: E4 BD A0 starts as 4, becomes 13D and ends as 4F60 (hex).
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(s[k]) & 0x3Fu);
    return code;
}

std::u32string codePointsOf(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8SequenceLength(utf8.substr(i));
        out += n ? codePointOf(utf8.substr(i), n) : U'\uFFFD';
        // A broken sequence advances by one byte, so a cut-off E4 BD gives two U+FFFD.
        i += n ? n : 1;
    }
    return out;
}

// The caller must pass a valid code point, as the value is not checked. The lead byte takes the
// top bits and the others six each: 4F60 becomes E4 BD A0.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8Of(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) appendUtf8(out, c);
    return out;
}

}  // namespace rec
