/*
 * Converts stored GB text to UTF-8 and back through iconv, and picks a readable form for file
 * names of unknown encoding. The conversions share one loop that puts a replacement in place of a
 * byte iconv refuses and goes on, so a damaged text still yields the rest of its characters. The
 * UTF-8 checks rest on utf8SequenceLength.
 */
#include "format/text_encoding.h"

#include "format/utf8.h"

#include <iconv.h>
#include <algorithm>
#include <cerrno>

namespace rec {
namespace {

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
    // The buffer may be smaller than the output: on E2BIG the part written is appended and the
    // next round goes on from where src stopped.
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
            // iconv leaves src at the start of the sequence it refused. Stepping over one byte
            // guarantees that srcLeft shrinks and the loop ends.
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    // A call without input writes out what the converter may still hold back.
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
    // UTF-8 has to be tried first, since many UTF-8 names would also convert as GB18030, into the
    // wrong characters. The bytes C4 E3 fail here, as E3 cannot continue C4, and then read as one
    // GB character.
    if (isUtf8(bytes)) return std::string(bytes);
    bool clean = false;
    std::string gb = convert(bytes, "GB18030", "UTF-8", "\xEF\xBF\xBD", &clean);
    if (clean) return gb;
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8SequenceLength(bytes.substr(i));
        // Well-formed sequences are copied whole and a broken byte is replaced alone: 41 FF 42
        // becomes A, U+FFFD, B.
        out.append(n ? bytes.substr(i, n) : std::string_view("\xEF\xBF\xBD"));
        i += n ? n : 1;
    }
    return out;
}

std::string utf8ToGb(std::string_view utf8) {
    return convert(utf8, "UTF-8", "GB18030", "?");
}

}  // namespace rec
