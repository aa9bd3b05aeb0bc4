#include "format/text_encoding.h"

#include <iconv.h>
#include <algorithm>
#include <cerrno>

namespace rec {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`; 0 when it
// is not one.
std::size_t utf8SequenceLength(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

// Converts with iconv, replacing each byte it cannot take with `replacement`;
// `clean` (when given) tells whether none had to be replaced.
std::string convert(std::string_view in, const char* from, const char* to, std::string_view replacement,
                    bool* clean = nullptr) {
    if (clean) *clean = true;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[256];
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL (a truncated sequence at the end): skip one byte
            out.append(replacement);
            if (clean) *clean = false;
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    iconv_close(cd);
    return out;
}

}  // namespace

std::string fieldText(Bytes field) {
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

std::string gbToUtf8(std::string_view gb) {
    return convert(gb, "GB18030", "UTF-8", "\xEF\xBF\xBD");
}

bool isUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8SequenceLength(bytes.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string fileNameText(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    bool clean = false;
    std::string gb = convert(bytes, "GB18030", "UTF-8", "\xEF\xBF\xBD", &clean);
    if (clean) return gb;
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8SequenceLength(bytes.substr(i));
        out.append(n ? bytes.substr(i, n) : std::string_view("\xEF\xBF\xBD"));
        i += n ? n : 1;
    }
    return out;
}

std::string utf8ToGb(std::string_view utf8) {
    return convert(utf8, "UTF-8", "GB18030", "?");
}

}  // namespace rec
