#pragma once
// What a test hears in a sound: where a tone starts and ends, and its pitch by
// its spectrum. For the tests of playing faster or slower with the pitch kept.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace rec::testing {

// Mono samples as -1..1 at `rate`.
struct Sound {
    std::vector<float> samples;
    int rate = 0;
    double seconds(std::size_t i) const { return static_cast<double>(i) / rate; }
};

// The first and the last sample louder than `level`, from `from` on; the size
// for none.
inline std::size_t firstLoud(const Sound& s, std::size_t from = 0, float level = 0.05f) {
    for (std::size_t i = from; i < s.samples.size(); ++i)
        if (std::fabs(s.samples[i]) > level) return i;
    return s.samples.size();
}
inline std::size_t lastLoud(const Sound& s, float level = 0.05f) {
    for (std::size_t i = s.samples.size(); i-- > 0;)
        if (std::fabs(s.samples[i]) > level) return i;
    return s.samples.size();
}

// The frequency from 100 to 2000 Hz (in 1 Hz steps) where the spectrum of
// samples [from, from + count) is strongest (Goertzel's filter at each).
inline double dominantFrequency(const Sound& s, std::size_t from, std::size_t count) {
    double best = 0, bestPower = -1;
    for (int f = 100; f <= 2000; ++f) {
        const double w = 2 * std::numbers::pi * f / s.rate, k = 2 * std::cos(w);
        double a = 0, b = 0;
        for (std::size_t i = from; i < from + count && i < s.samples.size(); ++i) {
            const double c = s.samples[i] + k * a - b;
            b = a;
            a = c;
        }
        const double power = a * a + b * b - k * a * b;
        if (power > bestPower) bestPower = power, best = f;
    }
    return best;
}

// A track of 16-bit samples: `lead` seconds of silence, then a 440 Hz tone of
// `toneSeconds` at half scale, then a second of silence. `marker`: the first
// 20 ms are a 1 kHz burst that shows where playing from 0 starts.
inline std::vector<std::int16_t> toneSamples(int rate, double lead, double toneSeconds, bool marker = false) {
    std::vector<std::int16_t> s(static_cast<std::size_t>((lead + toneSeconds + 1) * rate), 0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        if (t >= lead && t < lead + toneSeconds) v = 0.5 * std::sin(2 * std::numbers::pi * 440 * t);
        if (marker && t < 0.02) v = 0.5 * std::sin(2 * std::numbers::pi * 1000 * t);
        s[i] = static_cast<std::int16_t>(std::lround(v * 32767));
    }
    return s;
}

}  // namespace rec::testing
