/*
 * Turns text and bytes into forms that can stand inside an HTML page or a URL, and some of them
 * back. Text is escaped to plain ASCII, while embedBytes leaves most byte values as they are: it
 * replaces those that HTML would alter or act on and notes in a base64 bit string what they were.
 * embeddedBytes reads those bits in the same order to restore them. fillTemplate puts finished
 * values into a page.
 */
#include "tools/rectool/publish/html_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace rectool {

std::string htmlText(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            ++i;
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '"') out += "&quot;";
            else if (c >= 0x20 || c == '\t' || c == '\n') out += static_cast<char>(c);
            continue;
        }
        // A UTF-8 sequence; a broken one is one replacement character.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // The lead byte gives its low bits and each later byte six more: C3 A9 gives 3, then 3 <<
        // 6 | 0x29 = E9, written &#xE9;.
        char32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
        bool whole = length > 1 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto more = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            whole = (more & 0xC0) == 0x80;
            code = code << 6 | (more & 0x3Fu);
        }
        if (!whole || code > 0x10FFFF) code = 0xFFFD;
        // After a broken sequence only one byte is skipped, so a valid character right behind it
        // is still read.
        i += whole ? static_cast<std::size_t>(length) : 1;
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
        out += reference;
    }
    return out;
}

namespace {

// Bits appended most significant first.
class BitWriter {
public:
    void put(bool bit) {
        // A zero byte is added at each eighth bit, so the unused low bits of the last one are 0.
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (count_ % 8));
        ++count_;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
};

}  // namespace

EmbeddedBytes embedBytes(rec::Bytes bytes) {
    EmbeddedBytes out;
    out.text.resize(bytes.size());
    BitWriter kinds;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        const bool endsText = b == '<' && i + 1 < bytes.size() && (bytes[i + 1] == '/' || bytes[i + 1] == '!');
        if (b == '\n' || b == '\r' || endsText) {
            // HTML parsing turns CR into LF, and </ or <! could end or disturb an enclosing script
            // element. So CR, LF and such a < all become LF, with bits to tell them apart: 0 for
            // LF, 10 for CR, 11 for <. The input CR LF < / gives three LFs and a slash with the
            // bits 10011, padded to the byte 98, in base64 mA==.
            out.text[i] = '\n';
            kinds.put(b != '\n');
            if (b != '\n') kinds.put(endsText);
        } else {
            out.text[i] = static_cast<char>(b);
        }
    }
    out.kinds = base64(kinds.bytes());
    return out;
}

// Bits past the end read as 0, so when kinds is not valid base64 each LF simply stays an LF.
std::vector<std::uint8_t> embeddedBytes(std::string_view text, std::string_view kinds) {
    const std::vector<std::uint8_t> bits = fromBase64(kinds).value_or(std::vector<std::uint8_t>{});
    std::size_t at = 0;
    auto next = [&] {
        const bool bit = at / 8 < bits.size() && (bits[at / 8] & (0x80u >> (at % 8))) != 0;
        ++at;
        return bit;
    };
    std::vector<std::uint8_t> out(text.begin(), text.end());
    for (std::uint8_t& b : out)
        if (b == '\n') b = next() ? (next() ? '<' : '\r') : '\n';
    return out;
}

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? bytes[i + k] : 0u);
        // n bytes fill n + 1 digits and = makes up the rest: the single byte 98 gives m, A, =, =.
        for (std::size_t k = 0; k < 4; ++k) text += k <= n ? kBase64[group >> (18 - 6 * k) & 63] : '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // strchr would find the table's terminating zero for a zero character, so that is
            // ruled out first.
            const char* at = c ? std::strchr(kBase64, c) : nullptr;
            // '=' only at the end of the last group, never more than two
            if (c == '=' && i + 4 == text.size() && k >= 2 && (k == 3 || text[i + 3] == '=')) ++padding;
            else if (!at || padding) return std::nullopt;
            group = group << 6 | static_cast<std::uint32_t>(at ? at - kBase64 : 0);
        }
        for (int k = 0; k < 3 - padding; ++k) out.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
    }
    return out;
}

std::string fillTemplate(const std::string& page, const std::vector<std::pair<std::string, std::string*>>& values) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = page.find("{{", at);
        if (open == std::string::npos) break;
        const std::size_t close = page.find("}}", open);
        if (close == std::string::npos) break;
        out.append(page, at, open - at);
        const std::string name = page.substr(open + 2, close - open - 2);
        bool known = false;
        for (const auto& [key, value] : values) {
            if (key == name) {
                out += *value;
                known = true;
            }
        }
        // An unknown name stays in the page, braces included.
        if (!known) out.append(page, open, close + 2 - open);
        // The search goes on behind the placeholder in the page, not in the output, so braces
        // within an inserted value are left alone.
        at = close + 2;
    }
    out.append(page, at);
    return out;
}

std::string dataUrl(std::string_view mime, const std::vector<std::uint8_t>& bytes) {
    return "data:" + std::string(mime) + ";base64," + base64(bytes);
}

// Escapes a slash too, so it suits a single path segment: a/b c becomes a%2Fb%20c.
std::string urlPath(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
        else out += {'%', digits[c >> 4], digits[c & 15]};
    }
    return out;
}

}  // namespace rectool
