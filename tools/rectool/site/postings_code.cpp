/*
 * Turns an ascending list of block ids into a short text and back. The encoder works out the
 * length of both forms from the ids alone, then builds the bytes of the shorter one and writes
 * them as base64url behind a letter naming the form. The decoder goes by that letter and checks as
 * it reads, so that text cut short or out of order is refused. Size and writing rest on the same
 * helpers and must stay in step.
 */
#include "tools/rectool/site/postings_code.h"

#include <array>

namespace rectool {

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<std::int8_t, 256> kValues = [] {
    std::array<std::int8_t, 256> v{};
    v.fill(-1);
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kDigits[i])] = static_cast<std::int8_t>(i);
    return v;
}();

// A rest of 1 byte takes 2 characters and a rest of 2 takes 3, as there is no padding: 4 bytes
// give 4 + 2 = 6.
std::size_t base64Size(std::size_t bytes) {
    return bytes / 3 * 4 + (bytes % 3 == 0 ? 0 : bytes % 3 + 1);
}

void appendBase64(std::string& out, const std::vector<std::uint8_t>& bytes) {
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += {kDigits[n >> 18], kDigits[n >> 12 & 63], kDigits[n >> 6 & 63], kDigits[n & 63]};
    }
    if (bytes.size() - i == 1) {
        out += {kDigits[bytes[i] >> 2], kDigits[(bytes[i] & 3) << 4]};
    } else if (bytes.size() - i == 2) {
        const std::uint32_t n = bytes[i] << 8 | bytes[i + 1];
        out += {kDigits[n >> 10], kDigits[n >> 4 & 63], kDigits[(n & 15) << 2]};
    }
}

// False for a character outside base64url, a length no bytes give, or bits
// left over that are not 0.
bool readBase64(std::string_view text, std::vector<std::uint8_t>& bytes) {
    // One character over a multiple of four carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return false;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = kValues[static_cast<unsigned char>(c)];
        if (v < 0) return false;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
            // Drops the bits just written, so that what is left at the end is only the unused
            // tail.
            bits &= (1u << count) - 1;
        }
    }
    return bits == 0;
}

std::size_t varintSize(std::uint32_t v) {
    std::size_t n = 1;
    while (v >= 0x80) v >>= 7, ++n;
    return n;
}

// Ids 5, 7, 300 have the deltas 5, 2, 293 and take 1 + 1 + 2 = 4 bytes. The ids must ascend, or
// the unsigned difference wraps.
std::size_t deltaBytes(const std::vector<std::uint32_t>& ids) {
    std::size_t n = 0;
    std::uint32_t before = 0;
    for (const std::uint32_t id : ids) n += varintSize(id - before), before = id;
    return n;
}

std::size_t bitmapBytes(const std::vector<std::uint32_t>& ids) {
    return (static_cast<std::size_t>(ids.back() - ids.front()) >> 3) + 1;
}

std::string base36(std::uint32_t v) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]);
        v /= 36;
    } while (v);
    return digits;
}

// Counts 'b' and ':' against the single 'd'. Ids 10, 11, 13 tie: 2 + 1 + 2 = 5 for the bitmap, 1 +
// 4 = 5 for the deltas, so the deltas are written. With 12 added it is 5 against 7, and the bitmap
// wins.
bool bitmapShorter(const std::vector<std::uint32_t>& ids) {
    return 2 + base36(ids.front()).size() + base64Size(bitmapBytes(ids)) < 1 + base64Size(deltaBytes(ids));
}

}  // namespace

std::string encodePostings(const std::vector<std::uint32_t>& ids) {
    std::vector<std::uint8_t> bytes;
    std::string out;
    if (bitmapShorter(ids)) {
        bytes.assign(bitmapBytes(ids), 0);
        for (const std::uint32_t id : ids)
            bytes[(id - ids.front()) >> 3] |= static_cast<std::uint8_t>(1u << ((id - ids.front()) & 7));
        // Ids 10 to 13 set the low four bits of one byte, 15, and come out as "ba:Dw".
        out = "b" + base36(ids.front()) + ":";
    } else {
        std::uint32_t before = 0;
        for (const std::uint32_t id : ids) {
            // Low seven bits first, the top bit set while more follow: 300 becomes 0xAC, 0x02.
            for (std::uint32_t v = id - before;; v >>= 7) {
                if (v < 0x80) {
                    bytes.push_back(static_cast<std::uint8_t>(v));
                    break;
                }
                bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
            }
            before = id;
        }
        out = "d";
    }
    out.reserve(out.size() + base64Size(bytes.size()));
    appendBase64(out, bytes);
    return out;
}

// Must keep the formulas of bitmapShorter, or the sizes planned with would differ from what is
// written.
std::size_t encodedPostingsSize(const std::vector<std::uint32_t>& ids) {
    const std::size_t delta = 1 + base64Size(deltaBytes(ids));
    const std::size_t bitmap = 2 + base36(ids.front()).size() + base64Size(bitmapBytes(ids));
    return bitmap < delta ? bitmap : delta;
}

bool decodePostings(std::string_view text, std::vector<std::uint32_t>& ids) {
    const std::size_t had = ids.size();
    // Takes back the ids already appended, leaving those the caller had.
    auto fail = [&] {
        ids.resize(had);
        return false;
    };
    thread_local std::vector<std::uint8_t> bytes;
    bytes.clear();
    if (text.empty()) return false;
    if (text[0] == 'd') {
        if (!readBase64(text.substr(1), bytes) || bytes.empty()) return false;
        std::uint64_t id = 0;
        bool first = true;
        for (std::size_t i = 0; i < bytes.size();) {
            std::uint64_t delta = 0;
            for (int shift = 0;; shift += 7) {
                // Five bytes at most (shifts 0 to 28). The fifth can still reach past 32 bits,
                // hence the 64-bit sums and the range check below.
                if (i >= bytes.size() || shift > 28) return fail();
                const std::uint8_t b = bytes[i++];
                delta |= static_cast<std::uint64_t>(b & 0x7F) << shift;
                if (!(b & 0x80)) break;
            }
            // Only the first delta may be 0, for block 0 itself; later a 0 would repeat an id.
            if (!first && delta == 0) return fail();
            id += delta;
            if (id > UINT32_MAX) return fail();
            ids.push_back(static_cast<std::uint32_t>(id));
            first = false;
        }
        return true;
    }
    if (text[0] != 'b') return false;
    const std::size_t colon = text.find(':');
    // One to seven digits: 2^32 - 1 takes seven in base 36.
    if (colon == std::string_view::npos || colon < 2 || colon > 8) return false;
    std::uint64_t first = 0;
    for (const char c : text.substr(1, colon - 1)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        first = first * 36 + static_cast<std::uint64_t>(digit);
    }
    // The first bit stands for the first id and the last byte holds the last one, so neither may
    // be empty.
    if (!readBase64(text.substr(colon + 1), bytes) || bytes.empty() || bytes.back() == 0 || !(bytes[0] & 1))
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (bytes[i] >> bit & 1) {
                const std::uint64_t id = first + i * 8 + static_cast<std::uint64_t>(bit);
                if (id > UINT32_MAX) return fail();
                ids.push_back(static_cast<std::uint32_t>(id));
            }
    return true;
}

}  // namespace rectool
