#pragma once
// The 44-byte header of a plain PCM WAV file, for tools and benchmarks that
// make sound tracks (recordings carry WAV files as their audio).
#include <cstdint>
#include <vector>

#include "format/writer/byte_writer.h"

namespace rec {

inline std::vector<std::uint8_t> pcmWavHeader(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                                              std::uint32_t dataBytes) {
    std::vector<std::uint8_t> h;
    ByteWriter w(h);
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    auto i16 = [&](std::uint16_t v) {
        w.u8(static_cast<std::uint8_t>(v));
        w.u8(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) { w.i32(static_cast<std::int32_t>(v)); };
    auto tag = [&](const char* t) { w.bytes({reinterpret_cast<const std::uint8_t*>(t), 4}); };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    i16(1);  // PCM
    i16(channels);
    u32(rate);
    u32(rate * blockAlign);
    i16(blockAlign);
    i16(bits);
    tag("data");
    u32(dataBytes);
    return h;
}

}  // namespace rec
