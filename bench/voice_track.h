#pragma once
// The benchmarks' sound track, a WAV file in memory: 22050 Hz, mono, 16-bit
// PCM, a 220 Hz tone with its overtones whose loudness rises and falls a few
// times a second, like a voice; silent where `silent` says so.
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::uint8_t> voiceTrack(double seconds, const std::function<bool(double)>& silent = {}) {
    const int rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::uint8_t> w;
    auto u32 = [&w](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&w](std::uint16_t v) {
        w.push_back(static_cast<std::uint8_t>(v));
        w.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    w.reserve(44 + samples * 2);
    for (char c : std::string("RIFF")) w.push_back(static_cast<std::uint8_t>(c));
    u32(36 + samples * 2);
    for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<std::uint8_t>(c));
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    for (char c : std::string("data")) w.push_back(static_cast<std::uint8_t>(c));
    u32(samples * 2);
    constexpr double pi = std::numbers::pi;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        if (!silent || !silent(t)) {
            const double loud = 0.5 + 0.5 * std::sin(2 * pi * 3 * t);
            v = loud * (0.4 * std::sin(2 * pi * 220 * t) + 0.2 * std::sin(2 * pi * 440 * t) +
                        0.1 * std::sin(2 * pi * 660 * t));
        }
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)));
    }
    return w;
}

}  // namespace bench
