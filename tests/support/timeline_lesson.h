#pragma once
// A lesson whose moments are known by hand, for the tests where the
// timeline's rules meet (the core's stepping, the export, the page): three
// sections, one after another.
// - 0, "A": 10 frames of 100 ms, every one a change, a loud track throughout.
// - 1, "B": 24 frames of 200 ms. Frames 0 to 3 change, 4 to 15 show frame 3's
//   picture again and 16 to 23 change; the track is silent but for frames 10
//   and 11 (2.0 to 2.4 s). Under an idle limit of 600 ms (three frames) the
//   still from 3 to 10 loses frames 4 to 7 and the one from 11 to 16 frames 12
//   and 13: the cuts {4, 4} and {12, 2}.
// - 2, "C": 8 frames of 50 ms, every one a change, no sound.
#include <cmath>
#include <cstdint>
#include <vector>

#include "format/writer/player_writer.h"
#include "format/writer/wav_header.h"
#include "tests/support/test_recordings.h"

namespace rec::testing {

// 8 kHz mono: a -20 dBFS tone at 440 Hz over [fromS, toS) of `seconds`.
inline std::vector<std::uint8_t> toneWav(double seconds, double fromS, double toS) {
    constexpr int rate = 8000;
    const auto n = static_cast<std::size_t>(seconds * rate);
    std::vector<std::uint8_t> wav = pcmWavHeader(rate, 1, 16, static_cast<std::uint32_t>(n * 2));
    const double amplitude = 32767 * std::pow(10.0, -20.0 / 20) * std::sqrt(2.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto v = static_cast<std::int16_t>(
            t >= fromS && t < toS ? std::lround(amplitude * std::sin(2 * M_PI * 440 * t)) : 0);
        wav.push_back(static_cast<std::uint8_t>(v));
        wav.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return wav;
}

inline std::vector<std::uint8_t> timelineLesson() {
    auto section = [](std::int32_t interval, const std::vector<int>& pictures, std::vector<std::uint8_t> wav) {
        SectionOptions o = windowedOptions(interval);
        o.wav = std::move(wav);
        return writeSection(recordingOfPictures(48, 32, pictures), o);
    };
    std::vector<int> b;
    for (int n = 0; n < 24; ++n) b.push_back(n >= 4 && n < 16 ? 3 : n);
    const SectionWriter a = section(100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, toneWav(1.0, 0, 1.0));
    const SectionWriter mid = section(200, b, toneWav(4.8, 2.0, 2.4));
    const SectionWriter c = section(50, {0, 1, 2, 3, 4, 5, 6, 7}, {});
    return writePlayerFile({}, {{"A", &a}, {"B", &mid}, {"C", &c}}, {.multiSection = true});
}

}  // namespace rec::testing
