#include "html_text.h"

#include <cstdio>

extern "C" {
#include <libavutil/base64.h>
}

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
        char32_t code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
        bool whole = length > 1 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto more = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            whole = (more & 0xC0) == 0x80;
            code = code << 6 | (more & 0x3Fu);
        }
        if (!whole || code > 0x10FFFF) code = 0xFFFD;
        i += whole ? static_cast<std::size_t>(length) : 1;
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
        out += reference;
    }
    return out;
}

namespace {
bool escaped(std::uint8_t b) {
    return b == 0x00 || b == 0x0D || b == '<' || b == '=';
}
}  // namespace

void appendEmbeddedBytes(std::string& out, rec::Bytes bytes) {
    out.reserve(out.size() + bytes.size() + bytes.size() / 32);
    for (const std::uint8_t b : bytes) {
        if (escaped(b)) {
            out += '=';
            out += static_cast<char>(b + 0x40);
        } else {
            out += static_cast<char>(b);
        }
    }
}

std::vector<std::uint8_t> embeddedBytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<std::uint8_t>(text[i]);
        if (b == '=' && i + 1 < text.size()) b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[++i]) - 0x40);
        out.push_back(b);
    }
    return out;
}

std::string dataUrl(std::string_view mime, const std::vector<std::uint8_t>& bytes) {
    std::string base64(AV_BASE64_SIZE(bytes.size()), '\0');
    av_base64_encode(base64.data(), static_cast<int>(base64.size()), bytes.data(), static_cast<int>(bytes.size()));
    base64.resize(base64.find('\0'));
    return "data:" + std::string(mime) + ";base64," + base64;
}

}  // namespace rectool
