/*
 * Makes JSON and single strings fit to stand inside a page's script. A whole JSON value is parsed
 * and written out again, then its unsafe characters are escaped in the finished text. A lone
 * string skips the parser: it is escaped in one pass straight onto the caller's output, which may
 * already hold other text.
 */
#include "tools/rectool/publish/script_json.h"

#include "format/utf8.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace rectool {

namespace {

// What JSON may leave as it is, but a page may not: these occur only inside
// strings, where the escape means the same.
void appendUnsafe(std::string& out, std::string_view json) {
    // U+2028 is the bytes E2 80 A8 and U+2029 E2 80 A9, so two bytes more must be there before
    // they are looked at. After a match, i += 2 and the loop's own step pass all three.
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') out += "\\u003c";
        else if (c == '>') out += "\\u003e";
        else if (c == '&') out += "\\u0026";
        else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                 (json[i + 2] == '\xA8' || json[i + 2] == '\xA9'))
            out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029", i += 2;
        else out += c;
    }
}

}  // namespace

std::string scriptJson(std::string_view json, PageCharset charset) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(e.what());
    }
    const std::string text =
        value.dump(-1, ' ', charset == PageCharset::Windows1252, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size() + 16);
    appendUnsafe(out, text);
    return out;
}

void appendScriptString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            ++i;
            if (c == '"' || c == '\\') out += {'\\', static_cast<char>(c)};
            else if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else if (c < 0x20 || c == '<' || c == '>' || c == '&')
                out += {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            else out += static_cast<char>(c);
            continue;
        }
        // A whole UTF-8 sequence as it is; a broken one is U+FFFD.
        const std::size_t length = rec::utf8SequenceLength(utf8.substr(i));
        const char32_t code = length ? rec::codePointOf(utf8.substr(i), length) : 0;
        // Only one byte is passed over, so reading starts again at the very next one and a good
        // character after a broken byte is kept.
        if (!length) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (code == 0x2028 || code == 0x2029) {
            out += code == 0x2028 ? "\\u2028" : "\\u2029";
            i += length;
        } else {
            out.append(utf8.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

}  // namespace rectool
