// Full-picture decoding of the block codec on synthetic screens: kind 3 from
// payload to display-ready pixels, next to zlib's uncompress() alone on the same
// payload (so the codec's own share can be read off), and kind 1 (no zlib).
// Run: build/<dir>/bench/block_codec_bench
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "format/block_codec.h"
#include "format/bmp.h"
#include "format/image.h"

namespace {

using rec::Image;

void fillRect(Image& im, int x0, int y0, int w, int h, std::uint32_t c) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, im.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + w, im.width); ++x) im.row(y)[x] = c;
}

// A desktop: a flat background with a few icons, overlapping windows with title
// bars, borders, tool buttons and lines of text-like glyphs, and a task bar.
Image syntheticScreen(int width, int height) {
    std::mt19937 rng(12345);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Image im(width, height, 0xFF3A6EA5u);
    // Glyphs: 7x12 cells with random strokes, reused like the letters of a font.
    std::vector<std::uint16_t> glyphs(96 * 12);
    for (auto& row : glyphs) row = static_cast<std::uint16_t>(rng() & rng() & 0x7F);
    for (int i = 0; i < 12; ++i) {  // desktop icons
        int x = 20, y = 20 + i * 80;
        fillRect(im, x, y, 32, 32, 0xFF000000u | (rng() & 0xFFFFFF));
        fillRect(im, x + 8, y + 8, 16, 16, 0xFFFFFFFFu);
    }
    for (int win = 0; win < 4; ++win) {
        int w = width / 2 + pick(width / 3), h = height / 2 + pick(height / 3);
        int x0 = pick(width - w), y0 = pick(height - h - 40);
        fillRect(im, x0 - 1, y0 - 1, w + 2, h + 2, 0xFF404040u);  // border
        fillRect(im, x0, y0, w, h, 0xFFECE9D8u);
        fillRect(im, x0, y0, w, 22, 0xFF0A246Au);  // title bar
        for (int b = 0; b < 3; ++b) fillRect(im, x0 + w - 20 - 20 * b, y0 + 3, 16, 16, 0xFFD4D0C8u);
        for (int b = 0; b < 10; ++b) fillRect(im, x0 + 6 + 26 * b, y0 + 28, 22, 22, 0xFF000000u | (rng() & 0xFFFFFF));
        fillRect(im, x0 + 4, y0 + 56, w - 8, h - 60, 0xFFFFFFFFu);  // client area
        for (int ty = y0 + 60; ty + 12 < y0 + h - 4; ty += 16) {
            int tx = x0 + 8, end = x0 + 8 + pick(w - 16);
            std::uint32_t ink = pick(8) == 0 ? 0xFF0000FFu : 0xFF000000u;
            while (tx + 7 < end) {
                if (pick(6) == 0) {
                    tx += 7;
                    continue;
                }  // a space
                const std::uint16_t* g = &glyphs[static_cast<std::size_t>(pick(96)) * 12];
                for (int gy = 0; gy < 12; ++gy)
                    for (int gx = 0; gx < 7; ++gx)
                        if (g[gy] >> gx & 1) im.row(ty + gy)[tx + gx] = ink;
                tx += 7;
            }
        }
    }
    fillRect(im, 0, height - 30, width, 30, 0xFFD4D0C8u);  // task bar
    fillRect(im, 2, height - 27, 60, 24, 0xFF3C8D3Cu);
    for (auto& p : im.pixels)  // the colours a 16-bit recording can hold
        p = rec::rgb565ToArgb((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
    return im;
}

struct Fixture {
    int width, height;
    std::vector<std::uint8_t> payload;  // kind 3
    std::vector<std::uint8_t> stream;   // kind 1
    Image picture;
};

const Fixture& fixture(int width, int height) {
    static std::vector<std::unique_ptr<Fixture>> all;
    for (auto& f : all)
        if (f->width == width && f->height == height) return *f;
    auto f = std::make_unique<Fixture>();
    f->width = width, f->height = height;
    f->picture = syntheticScreen(width, height);
    f->payload = rec::encodeBlockImage(f->picture, 3);
    f->stream = rec::encodeBlockImage(f->picture, 1);
    all.push_back(std::move(f));
    return *all.back();
}

void setCounters(benchmark::State& state, const Fixture& f) {
    std::int32_t unpacked;
    std::memcpy(&unpacked, f.payload.data(), 4);
    state.counters["megapixels/s"] =
        benchmark::Counter(f.width * f.height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["payload_KiB"] = static_cast<double>(f.payload.size()) / 1024;
    state.counters["unpacked_KiB"] = unpacked / 1024.0;
}

// Into a picture of the right size, as a frame buffer is decoded into.
void BM_DecodeKind3(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Image target;
    for (auto _ : state) {
        rec::PictureDecode r = rec::decodeBlockImage(f.payload, 3, f.width, f.height, target);
        if (!r.ok) state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(target.pixels.data());
    }
    if (target != f.picture) state.SkipWithError("decoded picture differs");
    setCounters(state, f);
}

// Into a new picture each time, as a changed rectangle is decoded.
void BM_DecodeKind3FreshTarget(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Image target;
        rec::decodeBlockImage(f.payload, 3, f.width, f.height, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
    setCounters(state, f);
}

// The same picture without the zlib layer: the run-length and pixel work alone.
void BM_DecodeKind1(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Image target;
    for (auto _ : state) {
        rec::decodeBlockImage(f.stream, 1, f.width, f.height, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
    if (target != f.picture) state.SkipWithError("decoded picture differs");
    setCounters(state, f);
}

void BM_ZlibUncompressOnly(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int32_t unpacked;
    std::memcpy(&unpacked, f.payload.data(), 4);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(unpacked) + 1);
    for (auto _ : state) {
        uLongf len = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &len, f.payload.data() + 4, static_cast<uLong>(f.payload.size() - 4)) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state, f);
}

}  // namespace

BENCHMARK(BM_DecodeKind3)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKind3FreshTarget)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKind1)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompressOnly)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
