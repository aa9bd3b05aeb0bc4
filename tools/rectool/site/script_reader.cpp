/*
 * Walks a cursor over a text it does not own, one expected item at a time. Each read moves the
 * cursor only when the whole item fits, so after a refusal the caller can try something else at
 * the same place.
 */
#include "tools/rectool/site/script_reader.h"

#include "format/utf8.h"

namespace rectool {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ScriptReader::take(std::string_view s) {
    if (text_.substr(at_, s.size()) != s) return false;
    at_ += s.size();
    return true;
}

// Eighteen digits always fit in 64 bits, so the sum needs no overflow check; a nineteenth makes
// the read fail instead of splitting the number in two.
bool ScriptReader::number(std::int64_t& value) {
    const bool negative = peek('-');
    std::size_t i = at_ + (negative ? 1 : 0);
    const std::size_t start = i;
    std::int64_t v = 0;
    while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9' && i - start < 18) v = v * 10 + (text_[i++] - '0');
    if (i == start || (i < text_.size() && text_[i] >= '0' && text_[i] <= '9')) return false;
    value = negative ? -v : v;
    at_ = i;
    return true;
}

bool ScriptReader::plainString(std::string_view& value) {
    if (!peek('"')) return false;
    // An escaped quote would end the search too early, but its backslash then lies inside and the
    // string is refused. The result is a view into the script, so it is valid only as long as that
    // text.
    const std::size_t end = text_.find('"', at_ + 1);
    if (end == std::string_view::npos) return false;
    const std::string_view inside = text_.substr(at_ + 1, end - at_ - 1);
    if (inside.find('\\') != std::string_view::npos) return false;
    value = inside;
    at_ = end + 1;
    return true;
}

// On failure `value` may hold the part read so far; only the cursor is kept as it was.
bool ScriptReader::string(std::string& value) {
    if (!peek('"')) return false;
    value.clear();
    std::size_t i = at_ + 1;
    char32_t high = 0;  // a high surrogate waiting for its low one
    // Anything but a low surrogate right after a high one leaves it alone, so it is written as
    // U+FFFD before what follows.
    auto flushHigh = [&] {
        if (high) rec::appendUtf8(value, U'\uFFFD'), high = 0;
    };
    while (i < text_.size()) {
        const char c = text_[i];
        if (c == '"') {
            flushHigh();
            at_ = i + 1;
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c != '\\') {
            flushHigh();
            // Copies everything up to the next quote or backslash in one go, after checking it for
            // raw control characters.
            const std::size_t run = text_.find_first_of("\"\\", i);
            const std::size_t end = run == std::string_view::npos ? text_.size() : run;
            for (std::size_t k = i; k < end; ++k)
                if (static_cast<unsigned char>(text_[k]) < 0x20) return false;
            value.append(text_.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 >= text_.size()) return false;
        const char e = text_[i + 1];
        i += 2;
        if (e != 'u') {
            flushHigh();
            switch (e) {
            case '"': value += '"'; break;
            case '\\': value += '\\'; break;
            case '/': value += '/'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            default: return false;
            }
            continue;
        }
        if (i + 4 > text_.size()) return false;
        char32_t unit = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hexValue(text_[i + static_cast<std::size_t>(k)]);
            if (h < 0) return false;
            unit = unit << 4 | static_cast<char32_t>(h);
        }
        i += 4;
        if (unit >= 0xDC00 && unit <= 0xDFFF && high) {
            rec::appendUtf8(value, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        flushHigh();
        // A high one is held back until the next item shows whether its partner follows.
        if (unit >= 0xD800 && unit <= 0xDBFF) high = unit;
        else rec::appendUtf8(value, unit >= 0xDC00 && unit <= 0xDFFF ? U'\uFFFD' : unit);
    }
    return false;
}

}  // namespace rectool
