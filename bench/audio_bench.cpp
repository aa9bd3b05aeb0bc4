// Unpacking speed of the three audio codings, in bytes of WAV output per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "format/audio_pack.h"
#include "format/audio_unpack.h"
#include "format/writer/wav_header.h"

namespace {

// A 16-bit mono 22050 Hz WAV file: two tones of the given peak amplitude
// (together) and a little noise.
std::vector<std::uint8_t> makeWav(std::size_t seconds, int amplitude) {
    const std::uint32_t rate = 22050, samples = static_cast<std::uint32_t>(seconds) * rate;
    std::vector<std::uint8_t> wav = rec::pcmWavHeader(rate, 1, 16, samples * 2);
    wav.resize(44 + 2 * std::size_t{samples});
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) wav[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> jitter(-64, 64);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = i / double(rate);
        const double v = amplitude * (0.7 * std::sin(2 * std::numbers::pi * 440 * t) +
                                      0.3 * std::sin(2 * std::numbers::pi * 1250 * t));
        put(44 + 2 * std::size_t{i}, static_cast<std::uint32_t>(static_cast<int>(v) + jitter(rng)) & 0xFFFF, 2);
    }
    return wav;
}

// Copies each piece once, as writing it to the temporary file would, and counts it.
class CopyingSink : public rec::AudioSink {
public:
    bool write(rec::Bytes data) override {
        if (scratch_.size() < data.size()) scratch_.resize(data.size());
        std::memcpy(scratch_.data(), data.data(), data.size());
        benchmark::DoNotOptimize(scratch_.data());
        bytes += data.size();
        return true;
    }
    std::size_t bytes = 0;

private:
    std::vector<std::uint8_t> scratch_;
};

// range(0): coding; range(1): peak amplitude of the track.
void BM_Unpack(benchmark::State& state) {
    const auto coding = static_cast<std::int32_t>(state.range(0));
    const std::vector<std::uint8_t> wav = makeWav(90, static_cast<int>(state.range(1)));  // about 4 MB
    const std::vector<std::uint8_t> chunk = rec::packAudio(wav, coding);
    for (auto _ : state) {
        CopyingSink sink;
        const rec::AudioUnpackResult r = rec::unpackAudio(chunk, coding, sink);
        if (r.code != 1 || sink.bytes != wav.size()) state.SkipWithError("unpacking failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(wav.size()));
    state.counters["ratio"] = double(chunk.size()) / double(wav.size());
}

void BM_PackHuffman(benchmark::State& state) {
    const std::vector<std::uint8_t> wav = makeWav(90, 7000);
    for (auto _ : state) benchmark::DoNotOptimize(rec::packAudio(wav, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(wav.size()));
}

}  // namespace

BENCHMARK(BM_Unpack)
    ->ArgNames({"coding", "amplitude"})
    ->Args({0, 7000})  // loud: the low byte of each sample is noise to a byte-wise code
    ->Args({0, 1000})  // speech level
    ->Args({0, 0})     // room noise only
    ->Args({2, 7000})
    ->Args({1, 7000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackHuffman)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
