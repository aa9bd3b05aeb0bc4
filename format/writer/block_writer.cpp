// Writing pictures in the block codec: RGB565 words, runs as escapes, and for
// kinds 2 and 3 a zlib stream behind the unpacked size.
#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "format/block_codec.h"
#include "format/bmp.h"

namespace rec {

std::vector<std::uint8_t> encodeWords(std::span<const std::uint16_t> words) {
    std::vector<std::uint8_t> out;
    out.reserve(words.size() * 2);
    auto put = [&out](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    if (words.empty()) return out;
    put(words[0]);  // word 0 is always read as a literal
    const std::size_t n = words.size();
    for (std::size_t i = 1; i < n;) {
        const std::uint16_t v = words[i];
        std::size_t j = i + 1;
        while (j < n && words[j] == v && j - i < 65535) ++j;
        const std::size_t run = j - i;
        // Zeros: two literal zeros before a non-zero word would read as an escape,
        // so every run of two or more zeros becomes one; a single zero stays literal.
        if (run >= (v == 0 ? 2u : 5u)) {
            put(0);
            put(0);
            put(static_cast<std::uint32_t>(run));
            put(v);
        } else {
            for (std::size_t k = 0; k < run; ++k) put(v);
        }
        i = j;
    }
    return out;
}

std::vector<std::uint8_t> encodeBlockImage(const Image& picture, std::int32_t kind) {
    if (kind < 1 || kind > 3) throw std::invalid_argument("block codec kind must be 1, 2 or 3");
    const std::vector<std::uint8_t> bmp = writeBmp565(picture);
    std::vector<std::uint16_t> words(bmp.size() / 2);
    std::memcpy(words.data(), bmp.data(), words.size() * 2);
    std::vector<std::uint8_t> stream = encodeWords(words);
    if (kind == 1) return stream;

    uLongf packedSize = compressBound(static_cast<uLong>(stream.size()));
    std::vector<std::uint8_t> payload(4 + packedSize);
    const std::uint32_t unpackedSize = static_cast<std::uint32_t>(stream.size());
    std::memcpy(payload.data(), &unpackedSize, 4);
    if (compress2(payload.data() + 4, &packedSize, stream.data(), static_cast<uLong>(stream.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    payload.resize(4 + packedSize);
    return payload;
}

}  // namespace rec
