/*
 * Cleans and compares lines of recognised text, working on code points rather than bytes so that a
 * Chinese character counts as one. One part drops stray spaces, one tells text from noise, and one
 * decides whether a shorter reading was an unfinished form of a longer line.
 */
#include "screen_text/text_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "format/utf8.h"

namespace screen_text {
namespace {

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
    const std::u32string cs = rec::codePointsOf(line);
    std::size_t begin = 0, end = cs.size();
    while (begin < end && isSpace(cs[begin])) ++begin;
    while (end > begin && isSpace(cs[end - 1])) --end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        // Looks past the whole run of spaces before deciding: "你 好 ok" becomes "你好 ok", as the
        // second space has a Latin letter after it.
        if (cs[i] == ' ' && i > begin && isCjk(cs[i - 1])) {
            std::size_t next = i;
            while (next < end && cs[next] == ' ') ++next;
            if (next < end && isCjk(cs[next])) {
                // Stops on the run's last space, and the loop's ++i moves on to the character.
                i = next - 1;
                continue;
            }
        }
        rec::appendUtf8(out, cs[i]);
    }
    return out;
}

bool hasReadableCharacter(const std::string& line) {
    for (char32_t c : rec::codePointsOf(line)) {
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
    for (char32_t c : rec::codePointsOf(s)) {
        if (c == U' ' || c == 0x3000) continue;
        out.push_back(c < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c);
    }
    return out;
}

}  // namespace

bool grewFrom(const std::string& piece, const std::string& line) {
    const std::vector<char32_t> p = folded(piece), l = folded(line);
    // An empty piece would be found in every line, and a piece as long as the line has not grown.
    if (p.empty() || p.size() >= l.size()) return false;
    if (std::search(l.begin(), l.end(), p.begin(), p.end()) != l.end()) return true;
    // "helko" against "hello world" keeps "hel", which matches the start. At least two characters
    // must be kept, so a piece of three or fewer counts only when found whole in the line.
    const std::size_t kept = p.size() > 2 ? p.size() - 2 : 0;
    return kept >= 2 && std::equal(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(kept), l.begin());
}

}  // namespace screen_text
