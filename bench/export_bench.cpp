// rectool export on a long 1920 x 1080 screen recording with the cursor
// gliding (200 ms frames, five cursor steps a frame, a caption): to MP4 and to
// GIF at the default settings, in the same process as rectool runs it; and, to
// show what the export adds, the same pictures encoded by the same encoder at
// the same settings from pictures already in memory (each kept as the area it
// changed, laid onto one picture as it is handed over). Counters: times real
// time and pictures per second. And a minute of 1080p lesson with narration
// and still, silent pauses, exported with the idle limit: how many times its
// sound track is unpacked.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QGuiApplication>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "bench/screen_recording.h"
#include "bench/voice_track.h"
#include "drawing/qt_picture_drawer.h"
#include "format/audio_unpack.h"
#include "format/writer/player_writer.h"
#include "player/virtual/virtual_playback.h"
#include "tests/support/test_recordings.h"
#include "tools/rectool/export/recording_export.h"
#include "tools/rectool/export/video_encoder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr int kFrames = 300, kInterval = 200;  // a minute

std::string temp(const char* suffix) {
    return "/tmp/recplay-export-bench-" + std::to_string(::getpid()) + suffix;
}

const std::string& recordingPath() {
    static std::string path = [] {
        rec::SectionOptions o;
        rec::testing::setCaption(o, "Export", 80, 44, 12, "Arial", 0xFFFFFF);
        const rec::SectionWriter w = bench::screenSection({1920, 1080, kFrames, kInterval}, o);
        const std::string name = temp(".rec");
        const std::vector<std::uint8_t> bytes = rec::writePlayerFile({}, {{"", &w}}, {});
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return name;
    }();
    return path;
}

// The same minute as a lesson: 8 s of typing with narration, then 12 s still
// and silent, three times; the idle limit at 2 s cuts 10 s of each pause.
const std::string& lessonPath() {
    static std::string path = [] {
        auto still = [](double t) { return std::fmod(t, 20.0) >= 8.0; };
        rec::SectionOptions o;
        const std::vector<std::uint8_t> wav = bench::voiceTrack(kFrames * kInterval / 1000.0, still);
        o.wav = wav;
        o.frameInterval = kInterval;
        o.cursorRecorded = true;
        rec::SectionWriter w(o);
        rec::Image screen = bench::desktop(1920, 1080);
        for (int n = 0; n < kFrames; ++n) {
            const double t = n * kInterval / 1000.0;
            if (!still(t)) bench::typeGlyph(screen, n);
            rec::CursorSample c{still(t) ? 900 : 600 + n % 400, 500, {}};
            if (n == 0) c.icon = bench::arrowIcon();
            w.addFrame(screen, c);
        }
        const std::string name = temp(".lesson.rec");
        const std::vector<std::uint8_t> bytes = rec::writePlayerFile({}, {{"", &w}}, {});
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return name;
    }();
    return path;
}

void report(benchmark::State& state, std::int64_t pictures, std::int64_t playedMs) {
    state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(playedMs) / 1000.0, benchmark::Counter::kIsRate);
}

// x_real_time counts the exported video's own length: at --speed 2 half the recording's.
void exportTo(benchmark::State& state, const char* suffix, rectool::Container container, double rate = 1) {
    std::int64_t pictures = 0, playedMs = 0;
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        rectool::ExportRequest q;
        q.file = recordingPath();
        q.out = temp(suffix);
        q.encode.container = container;
        q.overlays.time = player::Overlays::Time::Never;
        q.rate = rate;
        const rectool::ExportFigures f = rectool::exportRecording(q, {}, stop);
        pictures += f.pictures;
        playedMs += f.durationMs;
        ::unlink(q.out.c_str());
    }
    report(state, pictures, playedMs);
}

void BM_ExportMp4(benchmark::State& state) {
    exportTo(state, ".mp4", rectool::Container::Mp4);
}
void BM_ExportMp4Speed2(benchmark::State& state) {
    exportTo(state, ".mp4", rectool::Container::Mp4, 2);
}
void BM_ExportGif(benchmark::State& state) {
    exportTo(state, ".gif", rectool::Container::Gif);
}

void BM_ExportMp4LessonIdle(benchmark::State& state) {
    std::int64_t pictures = 0, playedMs = 0;
    const std::atomic<bool> stop{false};
    const std::int64_t unpackedBefore = rec::audioUnpackings();
    for (auto _ : state) {
        rectool::ExportRequest q;
        q.file = lessonPath();
        q.out = temp(".lesson.mp4");
        q.encode.container = rectool::Container::Mp4;
        q.overlays.time = player::Overlays::Time::Never;
        q.idleLimitMs = 2000;
        const rectool::ExportFigures f = rectool::exportRecording(q, {}, stop);
        pictures += f.pictures;
        playedMs += f.durationMs;
        ::unlink(q.out.c_str());
    }
    report(state, pictures, playedMs);
    state.counters["unpackings"] =
        static_cast<double>(rec::audioUnpackings() - unpackedBefore) / static_cast<double>(state.iterations());
    state.counters["video_s"] = static_cast<double>(playedMs) / 1000.0 / static_cast<double>(state.iterations());
}

// The export's pictures, each as the area that changed.
struct Change {
    std::int64_t ms;
    rec::Rect area;
    std::vector<std::uint32_t> pixels;
};

void BM_EncoderAloneMp4(benchmark::State& state) {
    std::vector<Change> changes;
    std::int64_t endMs = 0;
    {
        drawing::QtPictureDrawer drawer;
        player::VirtualOptions o;
        o.drawer = &drawer;
        o.settledOnly = true;
        o.overlays.time = player::Overlays::Time::Never;
        auto recording = rec::Recording::open(recordingPath());
        if (!recording) state.SkipWithError(recording.error().c_str());
        const auto r = player::playVirtually(
            std::make_shared<const rec::Recording>(std::move(*recording)), o, [&](const player::VirtualPicture& p) {
                const rec::Rect a = changes.empty() ? rec::Rect{0, 0, p.screen->width, p.screen->height} : p.changed;
                if (a.empty()) return;
                Change c{p.ms, a, {}};
                for (int y = a.y; y < a.y + a.height; ++y)
                    c.pixels.insert(c.pixels.end(), p.screen->row(y) + a.x, p.screen->row(y) + a.x + a.width);
                changes.push_back(std::move(c));
            });
        endMs = r.endMs;
    }
    std::int64_t pictures = 0, playedMs = 0;
    for (auto _ : state) {
        rectool::EncodeSettings s;
        s.container = rectool::Container::Mp4;
        s.width = 1920;
        s.height = 1080;
        const std::string out = temp(".alone.mp4");
        rectool::VideoEncoder encoder(out, s);
        rec::Image picture(1920, 1080);
        bool first = true;
        for (const Change& c : changes) {
            for (int y = 0; y < c.area.height; ++y)
                std::copy_n(c.pixels.begin() + static_cast<std::ptrdiff_t>(y) * c.area.width, c.area.width,
                            picture.row(c.area.y + y) + c.area.x);
            encoder.addPicture(picture, c.ms, first ? nullptr : &c.area);
            first = false;
        }
        encoder.finish(endMs);
        pictures += static_cast<std::int64_t>(changes.size());
        playedMs += endMs;
        ::unlink(out.c_str());
    }
    report(state, pictures, playedMs);
}

BENCHMARK(BM_EncoderAloneMp4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportMp4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportMp4Speed2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportGif)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportMp4LessonIdle)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(recordingPath().c_str());
    ::unlink(lessonPath().c_str());
    return 0;
}
