// Watching at one's own pace: what the time stretch costs per second of sound
// (SoundTouch, as the sound device and the export run it), and how long the
// idle limit's timeline takes to work out when a section opens, for an hour of
// 1920 x 1080 lesson with narration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/screen_recording.h"
#include "bench/voice_track.h"
#include "format/recording.h"
#include "format/writer/player_writer.h"
#include "platform/time_stretch.h"
#include "player/idle_timeline.h"

namespace {

// One second of 44.1 kHz stereo sound through the stretch at the given tempo
// (in hundredths); the time is per second of sound.
void BM_TimeStretchSecond(benchmark::State& state) {
    const int rate = 44100, channels = 2;
    const double tempo = static_cast<double>(state.range(0)) / 100;
    std::vector<float> second(static_cast<std::size_t>(rate * channels));
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = 0.3f * static_cast<float>(std::sin(static_cast<double>(i / 2) * 2 * 3.14159265 * 220 / rate));
    recplatform::TimeStretch stretch(rate, channels, tempo);
    std::vector<float> out(second.size() * 4);
    for (auto _ : state) {
        stretch.put(second.data(), rate);
        while (stretch.take(out.data(), out.size() / channels) > 0) {
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimeStretchSecond)->Arg(75)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

// An hour of lesson at 500 ms a frame: 20 s of typing with narration, then
// 40 s still and silent, and again.
struct Lesson {
    std::shared_ptr<const rec::Recording> recording;
    std::vector<std::uint8_t> wav;
};

const Lesson& hourLesson() {
    static const Lesson lesson = [] {
        const int frames = 7200, interval = 500;
        auto still = [](double t) { return std::fmod(t, 60.0) >= 20.0; };
        rec::SectionOptions o;
        o.frameInterval = interval;
        o.cursorRecorded = true;
        o.keyFrameSpacing = 100;
        Lesson l;
        l.wav = bench::voiceTrack(frames * interval / 1000.0, still);
        o.wav = l.wav;
        rec::SectionWriter w(o);
        rec::Image screen = bench::desktop(1920, 1080);
        for (int n = 0; n < frames; ++n) {
            const double t = n * interval / 1000.0;
            if (!still(t)) bench::typeGlyph(screen, n);
            rec::CursorSample c{still(t) ? 900 : 600 + n % 400, 500, {}};
            if (n == 0) c.icon = bench::arrowIcon();
            w.addFrame(screen, c);
        }
        auto r = rec::Recording::fromBytes(rec::writePlayerFile({}, {{"", &w}}, {}), "lesson");
        l.recording = std::make_shared<const rec::Recording>(std::move(*r));
        return l;
    }();
    return lesson;
}

void BM_IdleTimelineHour(benchmark::State& state) {
    const Lesson& l = hourLesson();
    const rec::Section& s = l.recording->section(0);
    std::size_t cuts = 0;
    for (auto _ : state) cuts = player::idleCuts(l.recording->bytes(), s, l.wav, 2000).size();
    state.counters["cuts"] = static_cast<double>(cuts);
    state.counters["track_MB"] = static_cast<double>(l.wav.size()) / 1e6;
}
BENCHMARK(BM_IdleTimelineHour)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
