// The virtual clock's speed: a long 1920 x 1080 screen recording with the
// cursor gliding (200 ms frames: five cursor steps a frame) played through the
// playback core as fast as it goes, every picture composed with the caption as
// the window would show it, drawn on QtGui. Counters: pictures per second, and
// the recording's length over the time it took (times real time).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QGuiApplication>
#include <cstdio>
#include <fstream>

#include "bench/screen_recording.h"
#include "drawing/qt_picture_drawer.h"
#include "format/writer/player_writer.h"
#include "player/virtual/virtual_playback.h"
#include "tests/support/test_recordings.h"

namespace {

std::shared_ptr<const rec::Recording> recording() {
    static std::shared_ptr<const rec::Recording> r = [] {
        rec::SectionOptions o;
        o.keyFrameSpacing = 100;
        rec::testing::setCaption(o, "Recording", 80, 44, 12, "Arial", 0xFFFFFF);
        // 10 minutes: 3000 frames of 200 ms.
        const rec::SectionWriter w = bench::screenSection({1920, 1080, 3000, 200}, o);
        return rec::testing::opened(rec::writePlayerFile({}, {{"", &w}}, {}));
    }();
    return r;
}

void BM_VirtualClock1080p(benchmark::State& state) {
    drawing::QtPictureDrawer drawer;
    player::VirtualOptions options;
    options.drawer = &drawer;
    std::int64_t pictures = 0, playedMs = 0;
    for (auto _ : state) {
        const player::VirtualResult r =
            player::playVirtually(recording(), options, [&](const player::VirtualPicture& p) {
                benchmark::DoNotOptimize(p.screen->pixels.data());
                ++pictures;
            });
        if (!r.ok) state.SkipWithError(r.error.c_str());
        playedMs += r.endMs;
    }
    state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(playedMs) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VirtualClock1080p)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
