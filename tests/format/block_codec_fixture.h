#pragma once
// Helpers shared by the block codec's tests: word streams, zlib payloads and
// screen-like pictures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "format/block_codec.h"
#include "format/bmp.h"
#include "format/image.h"

namespace rec::testing {

using Words = std::vector<std::uint16_t>;

inline Bytes bytesOf(const std::vector<std::uint8_t>& v) {
    return Bytes(v.data(), v.size());
}

inline std::vector<std::uint8_t> toBytes(const Words& words) {
    std::vector<std::uint8_t> out(words.size() * 2);
    if (!out.empty()) std::memcpy(out.data(), words.data(), out.size());
    return out;
}

inline Words toWords(const std::vector<std::uint8_t>& bytes) {
    Words out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// The expansion written the plain way, one word at a time, as the oracle.
inline Words referenceExpand(const Words& in) {
    Words out;
    const std::size_t n = in.size();
    if (n == 0) return out;
    out.push_back(in[0]);
    std::size_t pos = 1;
    while (pos + 3 < n) {
        if (in[pos] == 0 && in[pos + 1] == 0 && in[pos + 2] != 0) {
            out.insert(out.end(), in[pos + 2], in[pos + 3]);
            pos += 4;
        } else {
            out.push_back(in[pos++]);
        }
    }
    while (pos < n) out.push_back(in[pos++]);
    return out;
}

// A payload of kind 2 or 3: the unpacked size, then the zlib stream of `stream`.
inline std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& stream, std::int32_t unpackedSize) {
    uLongf size = compressBound(static_cast<uLong>(stream.size()));
    std::vector<std::uint8_t> out(4 + size);
    std::memcpy(out.data(), &unpackedSize, 4);
    EXPECT_EQ(compress2(out.data() + 4, &size, stream.data(), static_cast<uLong>(stream.size()), 6), Z_OK);
    out.resize(4 + size);
    return out;
}
inline std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& stream) {
    return pack(stream, static_cast<std::int32_t>(stream.size()));
}

// Colours that survive RGB565 unchanged.
inline std::uint32_t c565(std::uint16_t v) {
    return rgb565ToArgb(v);
}

inline Image screenLike(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Image im(w, h, c565(0xFFFF));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (y % 5 == 0) im.row(y)[x] = c565(0x001F);             // a line
            else if ((rng() & 7) == 0) im.row(y)[x] = c565(0x0000);  // glyph dots
            else if ((rng() & 31) == 0) im.row(y)[x] = c565(static_cast<std::uint16_t>(rng()));
        }
    return im;
}

}  // namespace rec::testing
