/*
 * Finds the sound data in a RIFF/WAVE file and reads its samples as numbers scaled to about -1 to
 * 1. readPcmWav walks the chunks until it has a format and then the data, and accepts only layouts
 * that sample() can read. sample() relies on those checks and tests no bounds itself.
 */
#include "format/pcm_wav.h"

#include <algorithm>
#include <cstring>

namespace rec {
// i counts single samples across the channels, not frames, and must lie within data.
double PcmWav::sample(std::int64_t i) const {
    const std::uint8_t* p = data.data() + i * (bits / 8);
    switch (bits) {
    case 8: return (p[0] - 128) / 128.0;
    case 16: return static_cast<std::int16_t>(loadU16(p)) / 32768.0;
    case 24: {
        // The three bytes fill the top of the word, so the sign bit lands in bit 31 and the 32-bit
        // divisor fits: 00 00 80 gives -1.0.
        const std::uint32_t v = std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 24;
        return static_cast<std::int32_t>(v) / 2147483648.0;
    }
    default: {
        const std::uint32_t v = loadU32(p);
        if (!isFloat) return static_cast<std::int32_t>(v) / 2147483648.0;
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    }
}

std::optional<PcmWav> readPcmWav(Bytes wav) {
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    PcmWav out;
    bool haveFormat = false;
    std::size_t at = 12;
    // The subtraction cannot wrap, as at least 12 bytes were checked above; 8 bytes are a chunk's
    // id and length.
    while (at <= wav.size() - 8) {
        const std::uint8_t* chunk = wav.data() + at;
        const std::uint64_t size = loadU32(chunk + 4);
        const std::size_t body = at + 8;
        const std::uint64_t room = wav.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > room) return std::nullopt;
            const std::uint8_t* f = wav.data() + body;
            std::uint16_t tag = loadU16(f);
            if (tag == 0xFFFE && size >= 26) tag = loadU16(f + 24);  // the extensible format's sub-format
            out.channels = loadU16(f + 2);
            // A rate of 2^31 or more turns negative here and fails the range check below.
            out.rate = static_cast<int>(loadU32(f + 4));
            out.bits = loadU16(f + 14);
            out.isFloat = tag == 3;
            if (!((tag == 1 && (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32)) ||
                  (tag == 3 && out.bits == 32)) ||
                out.channels < 1 || out.channels > 8 || out.rate < 1 || out.rate > 768000)
                return std::nullopt;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            // A data length past the end is cut to what the file holds.
            const std::size_t frameBytes = static_cast<std::size_t>(out.channels) * (out.bits / 8);
            // Cuts to whole frames: 10 bytes of 16-bit stereo keep 8. The format check has made
            // frameBytes non-zero.
            const std::size_t length = static_cast<std::size_t>(std::min(size, room)) / frameBytes * frameBytes;
            out.data = wav.subspan(body, length);
            return out;
        }
        if (size > room) return std::nullopt;
        // Chunks start at even offsets, so an odd size is followed by a padding byte.
        at = body + static_cast<std::size_t>(size) + (size & 1);
        if (at < body) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace rec
