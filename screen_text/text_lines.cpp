#include "screen_text/text_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace screen_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8; malformed or overlong sequences become U+FFFD, one per byte.
std::vector<char32_t> decode(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = c << 6 | (n & 0x3F);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void encode(char32_t c, std::string& out) {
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

bool isIdeograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3134F);
}

bool isCjk(char32_t c) {
    return isIdeograph(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000;
}

}  // namespace

std::string tidyLine(const std::string& line) {
    const std::vector<char32_t> cs = decode(line);
    std::size_t begin = 0, end = cs.size();
    while (begin < end && isSpace(cs[begin])) ++begin;
    while (end > begin && isSpace(cs[end - 1])) --end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        if (cs[i] == ' ' && i > begin && isCjk(cs[i - 1])) {
            std::size_t next = i;
            while (next < end && cs[next] == ' ') ++next;
            if (next < end && isCjk(cs[next])) {
                i = next - 1;
                continue;
            }
        }
        encode(cs[i], out);
    }
    return out;
}

bool hasReadableCharacter(const std::string& line) {
    for (char32_t c : decode(line)) {
        if (c < 0x80 && std::isalnum(static_cast<int>(c))) return true;
        // Latin, Greek and Cyrillic letters; ideographs; full-width letters and digits
        if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x4FF) || isIdeograph(c) ||
            (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
            return true;
    }
    return false;
}

namespace {

std::vector<char32_t> folded(const std::string& s) {
    std::vector<char32_t> out;
    for (char32_t c : decode(s)) {
        if (c == U' ' || c == 0x3000) continue;
        out.push_back(c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c);
    }
    return out;
}

}  // namespace

bool grewFrom(const std::string& piece, const std::string& line) {
    const std::vector<char32_t> p = folded(piece), l = folded(line);
    if (p.empty() || p.size() >= l.size()) return false;
    if (std::search(l.begin(), l.end(), p.begin(), p.end()) != l.end()) return true;
    const std::size_t kept = p.size() > 2 ? p.size() - 2 : 0;
    return kept >= 2 && std::equal(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(kept), l.begin());
}

}  // namespace screen_text
