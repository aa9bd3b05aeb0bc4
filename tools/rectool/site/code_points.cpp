/*
 * Converts between UTF-8 and code points, one character at a time. Decoding replaces what it finds
 * broken and goes on, so it does not fail on bad input; encoding writes the code point it is given
 * without checking it.
 */
#include "tools/rectool/site/code_points.h"

namespace rectool {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+4E2D gives E4 B8 AD: the top 4 bits, then 6 and 6.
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

std::u32string codePointsOf(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += c;
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        char32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
        // The length is checked against the end first, so a character cut off by the end of the
        // text is broken and nothing is read past it.
        bool whole = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto more = static_cast<unsigned char>(utf8[i + k]);
            whole = (more & 0xC0) == 0x80;
            code = code << 6 | (more & 0x3Fu);
        }
        // Overlong forms, surrogates and values past Unicode are broken too.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 AF decodes to 0x2F, which is below the 0x800 that three bytes start from, so it is
        // refused.
        if (whole && (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) whole = false;
        out += whole ? code : U'\uFFFD';
        // After a broken lead only that byte is passed, so the next is tried afresh: E4 41 gives
        // U+FFFD and then 'A'.
        i += whole ? length : 1;
    }
    return out;
}

}  // namespace rectool
