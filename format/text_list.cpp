/*
 * Cuts a section's text lists into lines and turns those lines into numbers and mark records.
 * Meaning depends on position, in pairs for key frames and in eights for marks, so blank lines are
 * kept as empty strings; dropping them would shift what follows.
 */
#include "format/text_list.h"

namespace rec {

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // In a CR LF pair this steps onto the LF and the next line steps past it, so the pair
            // ends one line: "5\r\n160" gives "5" and "160".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

std::optional<std::int32_t> parseInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a base prefix with no digit after it is not a number.
    if (i >= s.size()) return std::nullopt;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * base + d;
        // Checking after each digit keeps v far from overflowing 64 bits. The limit is one above
        // the largest positive result so that "-2147483648" gets through; the sign is settled
        // below, where "2147483648" and "$80000000" are refused.
        if (v > 0x80000000LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 0x7FFFFFFF || v < -0x80000000LL) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::vector<MarkRecord> markRecords(const std::vector<std::string>& lines) {
    std::vector<MarkRecord> out;
    // Only full groups of eight are taken, so 17 lines give two records.
    for (std::size_t i = 0; i + 8 <= lines.size(); i += 8)
        out.push_back({lines[i],
                       lines[i + 1],
                       lines[i + 2],
                       lines[i + 3],
                       {lines[i + 4], lines[i + 5], lines[i + 6], lines[i + 7]}});
    return out;
}

}  // namespace rec
