// Unpacking speed of the three audio codings, in bytes of WAV output per second;
// and a long Huffman track against zlib's inflate writing the same WAV.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "bench/voice_track.h"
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

// Keeps the whole WAV in a buffer made once, as a file's pages would.
class ArraySink : public rec::AudioSink {
public:
    explicit ArraySink(std::vector<std::uint8_t>& into) : into_(into) {}
    bool write(rec::Bytes data) override {
        if (data.size() > into_.size() - at_) return false;
        std::memcpy(into_.data() + at_, data.data(), data.size());
        at_ += data.size();
        return true;
    }
    std::size_t at_ = 0;

private:
    std::vector<std::uint8_t>& into_;
};

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& wav) {
    std::vector<std::uint8_t> z(compressBound(static_cast<uLong>(wav.size())));
    uLongf n = static_cast<uLongf>(z.size());
    if (compress2(z.data(), &n, wav.data(), static_cast<uLong>(wav.size()), Z_DEFAULT_COMPRESSION) != Z_OK) return {};
    z.resize(n);
    return z;
}

// zlib's inflate of the whole stream in 64 KiB pieces handed to the sink, as
// `gzip -dc` writes; the size written, or 0 when the stream fails.
std::size_t inflateInto(const std::vector<std::uint8_t>& z, ArraySink& sink) {
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return 0;
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = static_cast<uInt>(z.size());
    std::vector<std::uint8_t> piece(65536);
    int rc = Z_OK;
    while (rc == Z_OK) {
        s.next_out = piece.data();
        s.avail_out = static_cast<uInt>(piece.size());
        rc = inflate(&s, Z_NO_FLUSH);
        const std::size_t n = piece.size() - s.avail_out;
        if ((rc != Z_OK && rc != Z_STREAM_END) || !sink.write(rec::Bytes(piece.data(), n))) rc = Z_DATA_ERROR;
    }
    inflateEnd(&s);
    return rc == Z_STREAM_END ? sink.at_ : 0;
}

// A long track (about 60 MB of WAV) unpacked from the Huffman coding, timed
// against zlib's inflate writing the same WAV from a zlib stream of it
// (default level); each run checks that both wrote the WAV byte for byte.
// range(0): 0 the benchmarks' voice track, else a tone of that peak amplitude
// with noise. The time reported is the Huffman unpacking's.
void BM_HuffmanAgainstInflate(benchmark::State& state) {
    const double seconds = 1360;  // 22050 Hz, 16 bits: 60 MB
    const std::vector<std::uint8_t> wav =
        state.range(0) == 0 ? bench::voiceTrack(seconds)
                            : makeWav(static_cast<std::size_t>(seconds), static_cast<int>(state.range(0)));
    const std::vector<std::uint8_t> chunk = rec::packAudio(wav, 0);
    const std::vector<std::uint8_t> z = deflated(wav);
    std::vector<std::uint8_t> outHuffman(wav.size()), outInflate(wav.size());
    using Clock = std::chrono::steady_clock;
    double huffman = 0, inflate = 0;
    for (auto _ : state) {
        std::fill(outHuffman.begin(), outHuffman.end(), 0);
        std::fill(outInflate.begin(), outInflate.end(), 0);
        ArraySink hs(outHuffman), is(outInflate);
        const auto t0 = Clock::now();
        const rec::AudioUnpackResult r = rec::unpackAudio(chunk, 0, hs);
        const auto t1 = Clock::now();
        const std::size_t inflatedSize = inflateInto(z, is);
        const auto t2 = Clock::now();
        if (r.code != 1 || hs.at_ != wav.size() || outHuffman != wav)
            return state.SkipWithError("Huffman: not the WAV");
        if (inflatedSize != wav.size() || outInflate != wav) return state.SkipWithError("inflate: not the WAV");
        const double h = std::chrono::duration<double>(t1 - t0).count();
        huffman += h;
        inflate += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(h);
    }
    const auto n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(wav.size()));
    state.counters["huffman_ms"] = 1000 * huffman / n;
    state.counters["inflate_ms"] = 1000 * inflate / n;
    state.counters["of_inflate"] = huffman / inflate;  // goal: 0.30 or less
    state.counters["huffman_ratio"] = double(chunk.size()) / double(wav.size());
    state.counters["zlib_ratio"] = double(z.size()) / double(wav.size());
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
BENCHMARK(BM_HuffmanAgainstInflate)
    ->ArgName("amplitude")
    ->Arg(0)  // the voice track
    ->Arg(1000)
    ->Arg(7000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackHuffman)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
