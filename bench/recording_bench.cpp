// Walking and decoding a long screen recording, and rebuilding its last frame.
// The recording is written in memory by our writer: 1024 x 768, a window whose
// text grows and a moving square, a key frame every 100 frames.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "format/picture_cache.h"
#include "format/recording_decoder.h"
#include "format/section.h"
#include "format/writer/player_writer.h"

namespace {

rec::Image screen(int w, int h, int n) {
    rec::Image img(w, h, 0xFF3A6EA5u);
    for (int y = 40; y < h - 40; ++y)
        for (int x = 60; x < w - 200; ++x) img.row(y)[x] = 0xFFF0F0F0u;
    for (int i = 0; i < n; ++i) {  // a "typed" glyph per frame, line by line
        int gx = 70 + (i % 100) * 7, gy = 60 + (i / 100) * 12;
        for (int y = 0; y < 7 && gy + y < h - 40; ++y)
            for (int x = 0; x < 5; ++x)
                if ((x * 3 + y * 5 + i) % 4 != 0) img.row(gy + y)[gx + x] = 0xFF000000u;
    }
    int sx = 10 + (n * 7) % (w - 60), sy = h - 36;
    for (int y = sy; y < sy + 30; ++y)
        for (int x = sx; x < sx + 30; ++x) img.row(y)[x] = 0xFFE0C060u;
    return img;
}

struct LongRecording {
    std::vector<std::uint8_t> file;
    rec::Section section;
};

// The written section as a player file, read back.
std::unique_ptr<LongRecording> finish(const rec::SectionWriter& w) {
    auto r = std::make_unique<LongRecording>();
    r->file = rec::writePlayerFile({}, {{"", &w}}, {});
    auto layout = rec::locateSections(r->file);
    r->section = *rec::readSection(r->file, *layout, 0);
    return r;
}

const LongRecording& recording(int frames, int keySpacing) {
    static std::map<std::pair<int, int>, std::unique_ptr<LongRecording>> cache;
    auto& slot = cache[{frames, keySpacing}];
    if (!slot) {
        rec::SectionOptions o;
        o.keyFrameSpacing = keySpacing;
        o.cursorRecorded = false;
        rec::SectionWriter w(o);
        for (int n = 0; n < frames; ++n) w.addFrame(screen(1024, 768, n));
        slot = finish(w);
    }
    return *slot;
}

void BM_WalkEveryRecord(benchmark::State& state) {
    const LongRecording& r = recording(600, 100);
    for (auto _ : state) {
        rec::RecordingDecoder d(r.file, r.section);
        while (d.step()) {
        }
        benchmark::DoNotOptimize(d.picture().pixels.data());
    }
    state.counters["frames/s"] =
        benchmark::Counter(600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkEveryRecord)->Unit(benchmark::kMillisecond);

void BM_RebuildLastFrame(benchmark::State& state) {
    const LongRecording& r = recording(600, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto rebuilt = rec::rebuildPicture(r.file, r.section, 599);
        benchmark::DoNotOptimize(rebuilt->picture.pixels.data());
    }
    state.SetLabel(state.range(0) ? "key frame every " + std::to_string(state.range(0)) : "frame 0 only");
}
BENCHMARK(BM_RebuildLastFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// A long recording with a single key frame: 10,000 frames of 1024 x 768 in
// which one glyph is typed, a square moves and a 320 x 96 panel of "text"
// changes each frame. The picture is changed in place from frame to frame, so
// writing it stays linear.
const LongRecording& longSingleKey() {
    static std::unique_ptr<LongRecording> slot;
    if (!slot) {
        rec::SectionOptions o;
        o.keyFrameSpacing = 0;
        o.cursorRecorded = false;
        rec::SectionWriter w(o);
        rec::Image img = screen(1024, 768, 0);
        for (int n = 0; n < 10000; ++n) {
            int gx = 70 + (n % 100) * 7, gy = 60 + ((n / 100) % 50) * 12;
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 5; ++x) img.row(gy + y)[gx + x] = ((x + y + n) % 3) ? 0xFF000000u : 0xFFF0F0F0u;
            int sx = 10 + (n * 7) % (1024 - 60);
            for (int y = 768 - 36; y < 768 - 6; ++y)
                for (int x = 0; x < 1024; ++x) img.row(y)[x] = (x >= sx && x < sx + 30) ? 0xFFE0C060u : 0xFF3A6EA5u;
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 320; ++x)
                    img.row(600 + y)[640 + x] =
                        ((x / 6 + y / 9 * 7 + n) % 5 == 0 && y % 9 < 7 && x % 6 < 5) ? 0xFF000000u : 0xFFFFFFFFu;
            w.addFrame(img);
        }
        slot = finish(w);
    }
    return *slot;
}

// Showing the last frame of the long recording: the plain rebuild from the key
// frame, and from the pictures the cache kept during one pass of playback.
void BM_SeekLastOf10000(benchmark::State& state) {
    const LongRecording& r = longSingleKey();
    const bool cached = state.range(0) != 0;
    rec::PictureCache cache(r.section);
    if (cached) {
        rec::RecordingDecoder pass(r.file, r.section);
        pass.seekTo(0, cache);
        while (pass.step())
            if (cache.wants(pass.frame())) cache.keep(pass.frame(), pass.builder().state(), pass.position());
    }
    std::int64_t applied = 0;
    for (auto _ : state) {
        rec::RecordingDecoder d(r.file, r.section);
        if (cached) d.seekTo(9999, cache);
        else d.seekTo(9999);
        applied = d.recordsApplied();
        benchmark::DoNotOptimize(d.picture().pixels.data());
    }
    state.counters["records"] = static_cast<double>(applied);
    state.counters["cacheMB"] = static_cast<double>(cache.size()) * 1024 * 768 * 4 / (1024.0 * 1024.0);
    state.SetLabel(cached ? "cache after one pass (a picture every " + std::to_string(cache.spacing()) + " frames)"
                          : "plain rebuild from the key frame");
}
BENCHMARK(BM_SeekLastOf10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
