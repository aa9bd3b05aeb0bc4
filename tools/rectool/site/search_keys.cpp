/*
 * Packs up to three code points into one 64-bit number and unpacks them again, and lists the keys
 * of a text. The slots are filled from the top, so keys sort by their code points in order, a
 * shorter one before those it begins.
 */
#include "tools/rectool/site/search_keys.h"

#include "format/utf8.h"

namespace rectool {

namespace {

constexpr int kBits = 21;
constexpr SearchKey kMask = (SearchKey{1} << kBits) - 1;

// Adding one keeps code point 0 apart from an empty slot; the largest, 0x110000, still fits 21
// bits, and three slots take 63.
SearchKey place(char32_t c, int at) {
    return (SearchKey{c} + 1) << (kBits * (2 - at));
}

}  // namespace

bool isIdeograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3134F);
}

SearchKey searchKey(std::u32string_view codePoints) {
    SearchKey key = 0;
    for (std::size_t i = 0; i < codePoints.size() && i < 3; ++i) key |= place(codePoints[i], static_cast<int>(i));
    return key;
}

std::u32string keyCodePoints(SearchKey key) {
    std::u32string out;
    for (int at = 0; at < 3; ++at) {
        const SearchKey slot = key >> (kBits * (2 - at)) & kMask;
        if (slot == 0) break;
        out += static_cast<char32_t>(slot - 1);
    }
    return out;
}

std::string keyUtf8(SearchKey key) {
    std::string out;
    for (int at = 0; at < 3; ++at) {
        const SearchKey slot = key >> (kBits * (2 - at)) & kMask;
        if (slot == 0) break;
        rec::appendUtf8(out, static_cast<char32_t>(slot - 1));
    }
    return out;
}

SearchKey keyOfUtf8(std::string_view utf8) {
    const std::u32string c = rec::codePointsOf(utf8);
    // Checked here because searchKey would silently drop a fourth code point.
    return c.empty() || c.size() > 3 ? 0 : searchKey(c);
}

// With X and Y ideographs, the text XYa gives XYa, X, XY and Y. Under three code points without an
// ideograph, a text gives no key.
void appendTextKeys(std::u32string_view folded, std::vector<SearchKey>& keys) {
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const char32_t c = folded[i];
        if (i + 3 <= folded.size()) keys.push_back(place(c, 0) | place(folded[i + 1], 1) | place(folded[i + 2], 2));
        if (isIdeograph(c)) {
            keys.push_back(place(c, 0));
            if (i + 1 < folded.size() && isIdeograph(folded[i + 1]))
                keys.push_back(place(c, 0) | place(folded[i + 1], 1));
        }
    }
}

}  // namespace rectool
