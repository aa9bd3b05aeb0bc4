// rectool export on a long 1920 x 1080 screen recording with the cursor
// gliding (200 ms frames, five cursor steps a frame, a caption): to MP4 and to
// GIF at the default settings, in the same process as rectool runs it.
// Counters: times real time and pictures per second. Side by side with the
// MP4 export, what it costs above x264: x264 alone encoding the same pictures
// at the same settings and key frames from YUV frames already in memory (each
// kept as the area it changed, laid onto one frame as it is handed over), in
// turns, median of 5 each, and how alike the export's pictures are to the
// player's (SSIM of the luma). And a minute of 1080p lesson with narration
// and still, silent pauses, exported with the idle limit: how many times its
// sound track is unpacked.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "bench/luma_ssim.h"
#include "bench/screen_recording.h"
#include "bench/voice_track.h"
#include "drawing/qt_picture_drawer.h"
#include "format/audio_unpack.h"
#include "format/writer/player_writer.h"
#include "player/virtual/virtual_playback.h"
#include "tests/rectool/export/media_reader.h"
#include "tests/support/test_recordings.h"
#include "tools/rectool/export/codec_setup.h"
#include "tools/rectool/export/frame_converter.h"
#include "tools/rectool/export/muxer.h"
#include "tools/rectool/export/recording_export.h"
#include "tools/rectool/export/video_stream.h"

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

// The export's pictures, each as the area that changed (the first whole).
struct Change {
    std::int64_t ms;
    rec::Rect area;
    std::vector<std::uint32_t> pixels;
};
struct PlayerPictures {
    std::vector<Change> changes;
    std::int64_t endMs = 0;
};

const PlayerPictures& playerPictures() {
    static const PlayerPictures pictures = [] {
        PlayerPictures out;
        drawing::QtPictureDrawer drawer;
        player::VirtualOptions o;
        o.drawer = &drawer;
        o.settledOnly = true;
        o.overlays.time = player::Overlays::Time::Never;
        auto recording = rec::Recording::open(recordingPath());
        if (!recording) throw std::runtime_error(recording.error());
        const auto r = player::playVirtually(
            std::make_shared<const rec::Recording>(std::move(*recording)), o, [&](const player::VirtualPicture& p) {
                const rec::Rect a =
                    out.changes.empty() ? rec::Rect{0, 0, p.screen->width, p.screen->height} : p.changed;
                if (a.empty()) return;
                Change c{p.ms, a, {}};
                for (int y = a.y; y < a.y + a.height; ++y)
                    c.pixels.insert(c.pixels.end(), p.screen->row(y) + a.x, p.screen->row(y) + a.x + a.width);
                out.changes.push_back(std::move(c));
            });
        out.endMs = r.endMs;
        return out;
    }();
    return pictures;
}

void layOnto(rec::Image& picture, const Change& c) {
    for (int y = 0; y < c.area.height; ++y)
        std::copy_n(c.pixels.begin() + static_cast<std::ptrdiff_t>(y) * c.area.width, c.area.width,
                    picture.row(c.area.y + y) + c.area.x);
}

rectool::EncodeSettings mp4Settings() {
    rectool::EncodeSettings s;
    s.container = rectool::Container::Mp4;
    s.width = 1920;
    s.height = 1080;
    return s;
}

// A picture's change as x264 takes it: the area of the YUV 4:2:0 frame that
// differs from the frame before (the change widened by how far the chroma
// filter reaches, on even bounds), plane by plane.
struct YuvChange {
    std::int64_t ms;
    int x, y, width, height;
    std::vector<std::uint8_t> planes[3];
};

std::vector<YuvChange> yuvChanges(const PlayerPictures& pictures) {
    const rectool::EncodeSettings s = mp4Settings();
    const rectool::av::CodecContextPtr encoder = rectool::openVideoEncoder(s, false);
    rectool::FrameConverter converter(*encoder, s.width, s.height);
    rec::Image picture(s.width, s.height);
    std::vector<YuvChange> out;
    for (const Change& c : pictures.changes) {
        layOnto(picture, c);
        const bool first = out.empty();
        const std::vector<rec::Rect> area{c.area};
        const AVFrame& f = converter.convert(picture, first ? nullptr : &area);
        const int x0 = std::max(c.area.x - 16, 0) & ~1, y0 = std::max(c.area.y - 16, 0) & ~1;
        const int x1 = std::min(c.area.x + c.area.width + 16, s.width),
                  y1 = std::min(c.area.y + c.area.height + 16, s.height);
        YuvChange y{c.ms, x0, y0, x1 - x0, y1 - y0, {}};
        for (int p = 0; p < 3; ++p) {
            const int shift = p ? 1 : 0, w = (y.width + shift) >> shift;
            for (int row = y0 >> shift; row < (y1 + shift) >> shift; ++row) {
                const std::uint8_t* from = f.data[p] + static_cast<std::ptrdiff_t>(row) * f.linesize[p] + (x0 >> shift);
                y.planes[p].insert(y.planes[p].end(), from, from + w);
            }
        }
        out.push_back(std::move(y));
    }
    return out;
}

// x264 alone: the same encoder, settings, times and key frames as the export,
// from the YUV changes in memory, into an MP4 at `out`.
void encodeAlone(const std::vector<YuvChange>& changes, std::int64_t endMs, const std::string& out) {
    const rectool::EncodeSettings s = mp4Settings();
    rectool::Muxer muxer(out, rectool::formatName(s), out);
    rectool::VideoStream video(rectool::openVideoEncoder(s, muxer.needsGlobalHeader()), muxer, s.width, s.height,
                               false);
    rectool::av::Dictionary options;
    options.set("movflags", "+faststart");
    muxer.start(options.get());
    rectool::av::FramePtr frame = rectool::av::allocFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = s.width;
    frame->height = s.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame");
    bool first = true;
    for (const YuvChange& c : changes) {
        video.show(first ? 0 : c.ms, false, [&]() -> AVFrame& {
            if (av_frame_make_writable(frame.get()) < 0) throw std::runtime_error("no frame");
            for (int p = 0; p < 3; ++p) {
                const int shift = p ? 1 : 0, w = (c.width + shift) >> shift, rows = (c.height + shift) >> shift;
                for (int row = 0; row < rows; ++row)
                    std::memcpy(frame->data[p] +
                                    static_cast<std::ptrdiff_t>((c.y >> shift) + row) * frame->linesize[p] +
                                    (c.x >> shift),
                                c.planes[p].data() + static_cast<std::ptrdiff_t>(row) * w, static_cast<std::size_t>(w));
            }
            return *frame;
        });
        first = false;
    }
    video.end(endMs);
    muxer.finish();
}

double secondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The export's luma against the player's pictures, every 4th frame: mean and least SSIM.
std::pair<double, double> exportSsim(const std::string& video, const PlayerPictures& pictures) {
    rec::Image picture(1920, 1080);
    std::size_t next = 0;
    int n = 0;
    double sum = 0, least = 1;
    exporttest::forEachVideoFrame(video, [&](const AVFrame& f, std::int64_t ms) {
        // The picture shown at `ms`: every change from that time or before.
        while (next < pictures.changes.size() && (next == 0 || pictures.changes[next].ms <= ms))
            layOnto(picture, pictures.changes[next++]);
        if (n++ % 4) return;
        const double ssim = bench::lumaSsim(picture, f.data[0], f.linesize[0]);
        sum += ssim;
        least = std::min(least, ssim);
    });
    return {sum / ((n + 3) / 4), least};
}

void BM_ExportAgainstX264Alone(benchmark::State& state) {
    const PlayerPictures& pictures = playerPictures();
    const std::vector<YuvChange> changes = yuvChanges(pictures);
    std::vector<double> exportS, aloneS;
    const std::string exported = temp(".side.mp4"), alone = temp(".alone.mp4");
    const int rounds = std::getenv("EXPORT_ROUNDS") ? std::atoi(std::getenv("EXPORT_ROUNDS")) : 5;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            exportS.push_back(secondsOf([&] {
                rectool::ExportRequest q;
                q.file = recordingPath();
                q.out = exported;
                q.encode.container = rectool::Container::Mp4;
                q.overlays.time = player::Overlays::Time::Never;
                const std::atomic<bool> stop{false};
                rectool::exportRecording(q, {}, stop);
            }));
            aloneS.push_back(secondsOf([&] { encodeAlone(changes, pictures.endMs, alone); }));
        }
    }
    const auto [ssim, leastSsim] = exportSsim(exported, pictures);
    state.counters["export_s"] = median(exportS);
    state.counters["x264_alone_s"] = median(aloneS);
    state.counters["ratio"] = median(exportS) / median(aloneS);  // goal: 1.05 or less
    state.counters["ssim"] = ssim;                               // goal: 0.996 or more
    state.counters["least_ssim"] = leastSsim;
    state.counters["pictures"] = static_cast<double>(pictures.changes.size());
    double changed = 0;
    for (const Change& c : pictures.changes) changed += static_cast<double>(c.pixels.size());
    state.counters["changed_px"] = changed / static_cast<double>(pictures.changes.size());  // a picture's, on average
    ::unlink(exported.c_str());
    ::unlink(alone.c_str());
}

BENCHMARK(BM_ExportAgainstX264Alone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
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
