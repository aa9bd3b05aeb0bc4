// Walking and decoding a long screen recording, and rebuilding its last frame.
// The recording is written in memory by our writer: 1024 x 768, a window whose
// text grows and a moving square, a key frame every 100 frames.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "player_writer.h"
#include "recording_decoder.h"
#include "section.h"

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

const LongRecording& recording(int frames, int keySpacing) {
    static std::map<std::pair<int, int>, std::unique_ptr<LongRecording>> cache;
    auto& slot = cache[{frames, keySpacing}];
    if (!slot) {
        rec::SectionOptions o;
        o.keyFrameSpacing = keySpacing;
        o.cursorRecorded = false;
        rec::SectionWriter w(o);
        for (int n = 0; n < frames; ++n) w.addFrame(screen(1024, 768, n));
        slot = std::make_unique<LongRecording>();
        slot->file = rec::writePlayerFile({}, {{"", &w}}, {});
        auto layout = rec::locateSections(slot->file);
        slot->section = *rec::readSection(slot->file, *layout, 0);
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
    state.counters["frames/s"] = benchmark::Counter(600.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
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

}  // namespace

BENCHMARK_MAIN();
