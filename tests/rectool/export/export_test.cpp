// rectool export as users run it: the file it writes read back through
// FFmpeg's decoders and held against the pictures the player shows (the
// virtual clock, drawn on QtGui as the window draws them) and the track's
// samples; the containers' streams, durations and chapters; a range, the
// overlays left out, an interruption, bad files and bad arguments.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "drawing/qt_picture_drawer.h"
#include "format/audio_unpack.h"
#include "format/writer/player_writer.h"
#include "format/writer/wav_header.h"
#include "player/virtual/virtual_playback.h"
#include "tests/rectool/export/media_reader.h"
#include "tests/support/test_recordings.h"
#include "tests/support/timeline_lesson.h"
#include "tests/support/tone_analysis.h"
#include "tools/rectool/export/recording_export.h"
#include "tools/rectool/export/section_sound.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Blob = std::vector<std::uint8_t>;

constexpr int kRate = 8000;

// 16-bit mono samples that tell their place.
std::vector<std::int16_t> ramp(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(1 + (i * 7) % 30000);
    return s;
}

Blob wavOf(const std::vector<std::int16_t>& s) {
    Blob wav = rec::pcmWavHeader(kRate, 1, 16, static_cast<std::uint32_t>(s.size() * 2));
    for (std::int16_t v : s) {
        wav.push_back(static_cast<std::uint8_t>(v));
        wav.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return wav;
}

// A section with everything the player draws: the glide (200 ms, five steps a
// frame), a caption, rings at two frames, and a sound track longer than it.
rec::SectionWriter richSection(int w, int h, int frames, std::int32_t interval = 200) {
    rec::SectionOptions o;
    o.frameInterval = interval;
    o.settings.imageCoding = 3;
    o.settings.drawMarks = 1;
    rec::testing::setCaption(o, "Export", 6, 20);
    o.marks = {rec::testing::clickMark(2, 30, 25, "1"), rec::testing::clickMark(5, 30, 25, "3")};
    o.wav = wavOf(ramp(static_cast<std::size_t>(kRate) * 10));
    rec::testing::Recording r = rec::testing::makeRecording(w, h, frames);
    for (int n = 0; n < frames; ++n) {
        auto& c = r.cursors[static_cast<std::size_t>(n)];
        c.x = 5 + n * 9;  // far enough for every sub-step to move
        c.y = 4 + n * 3;
    }
    return rec::testing::writeSection(r, o);
}

struct ToolRun {
    int status;
    std::string err;
};

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("rectool-export-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const Blob& b) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    ToolRun run(const std::string& args) const {
        const std::string err = path("stderr");
        const int raw = std::system((std::string(RECTOOL) + " " + args + " 2>" + err).c_str());
        std::ifstream in(err);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
    }

    // What the player shows, one settled picture per millisecond, pictures
    // equal to the one before left out: what the export must hold.
    struct Shown {
        std::int64_t ms;
        rec::Image picture;
    };
    std::vector<Shown> playerPictures(const std::string& file, player::VirtualOptions o = {}) const {
        drawing::QtPictureDrawer drawer;
        o.drawer = &drawer;
        o.settledOnly = true;
        o.overlays.time = player::Overlays::Time::Never;
        std::vector<Shown> out;
        auto recording = rec::Recording::open(file);
        EXPECT_TRUE(recording) << recording.error();
        auto r = player::playVirtually(std::make_shared<const rec::Recording>(std::move(*recording)), o,
                                       [&](const player::VirtualPicture& p) {
                                           if (!out.empty() && *p.screen == out.back().picture) return;
                                           out.push_back({p.ms, *p.screen});
                                       });
        EXPECT_TRUE(r.ok) << r.error;
        return out;
    }

    fs::path dir_;
};

TEST_F(Export, LosslessMkvHoldsEveryPictureOfThePlayerAtItsMillisecondAndTheTrack) {
    const rec::SectionWriter s = richSection(96, 64, 9);
    write("rich.rec", rec::writePlayerFile({}, {{"", &s}}, {}));
    const ToolRun r = run("export " + path("rich.rec") + " -o " + path("out.mkv") + " --lossless");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;

    const std::vector<Shown> want = playerPictures(path("rich.rec"));
    const std::vector<exporttest::DecodedPicture> got = exporttest::decodeVideo(path("out.mkv"));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].ptsMs, want[i].ms) << "picture " << i;
        EXPECT_TRUE(got[i].picture == want[i].picture) << "picture " << i << " at " << want[i].ms << " ms";
    }
    // Glide sub-steps between the frames, not only the frames.
    EXPECT_GT(got.size(), 9u * 2);

    const exporttest::Probe p = exporttest::probe(path("out.mkv"));
    EXPECT_EQ(p.videoCodec, "ffv1");
    EXPECT_EQ(p.audioCodec, "flac");
    EXPECT_EQ(p.audioRate, kRate);
    EXPECT_NEAR(p.durationMs, 9 * 200, 2);
    // The track from its start for as long as the pictures last: 1.8 s.
    const std::vector<std::int16_t> sound = exporttest::decodeAudio(path("out.mkv"));
    const std::vector<std::int16_t> track = ramp(kRate * 18 / 10);
    ASSERT_EQ(sound.size(), track.size());
    EXPECT_TRUE(sound == track);
}

TEST_F(Export, ARangeStartsThePicturesAndTheSoundAtItsFirstFrame) {
    const rec::SectionWriter s = richSection(96, 64, 12);
    write("rich.rec", rec::writePlayerFile({}, {{"", &s}}, {}));
    const ToolRun r =
        run("export " + path("rich.rec") + " -o " + path("range.mkv") + " --lossless --range 4:7 --no-cursor");
    ASSERT_EQ(r.status, 0) << r.err;
    player::VirtualOptions o;
    o.range = std::make_pair(4, 8);
    o.overlays.cursor = false;
    const std::vector<Shown> want = playerPictures(path("rich.rec"), o);
    const auto got = exporttest::decodeVideo(path("range.mkv"));
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.size(), 4u) << "without the cursor nothing glides";
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].ptsMs, static_cast<std::int64_t>(i) * 200);
        EXPECT_TRUE(got[i].picture == want[i].picture) << "picture " << i;
    }
    const std::vector<std::int16_t> sound = exporttest::decodeAudio(path("range.mkv"));
    const std::vector<std::int16_t> track = ramp(kRate * 16 / 10);  // frame 4 plays from 0.8 s
    ASSERT_EQ(sound.size(), static_cast<std::size_t>(kRate * 8 / 10));
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), track.begin() + kRate * 8 / 10));
}

TEST_F(Export, SectionsFollowOneAnotherAsChaptersInEveryContainer) {
    const rec::SectionWriter a = richSection(96, 64, 5), b = richSection(64, 48, 4, 100), c = richSection(96, 64, 3);
    write("three.rec", rec::writePlayerFile({}, {{"\xb5\xda\xd2\xbb\xbd\xda", &a}, {"two", &b}, {"three", &c}},
                                            {.multiSection = true}));
    const std::vector<exporttest::Chapter> chapters = {{0, 1000, "第一节"}, {1000, 1400, "two"}, {1400, 2000, "three"}};
    struct Case {
        const char* name;
        const char* video;
        const char* audio;
    };
    for (const Case& k :
         {Case{"out.mp4", "h264", "aac"}, Case{"out.webm", "vp9", "opus"}, Case{"out.mkv", "h264", "flac"}}) {
        SCOPED_TRACE(k.name);
        const ToolRun r = run("export " + path("three.rec") + " -o " + path(k.name));
        ASSERT_EQ(r.status, 0) << r.err;
        const exporttest::Probe p = exporttest::probe(path(k.name));
        EXPECT_EQ(p.videoCodec, k.video);
        EXPECT_EQ(p.audioCodec, k.audio);
        EXPECT_EQ(p.width, 96);
        EXPECT_EQ(p.height, 64);
        EXPECT_NEAR(p.durationMs, 2000, 30);
        EXPECT_EQ(p.chapters, chapters);
    }
    // The smaller section sits in the middle of the larger picture.
    ASSERT_EQ(run("export " + path("three.rec") + " --section 1 -o " + path("one.mkv") + " --lossless").status, 0);
    EXPECT_EQ(exporttest::probe(path("one.mkv")).width, 64);
    EXPECT_TRUE(exporttest::probe(path("one.mkv")).chapters.empty());
}

TEST_F(Export, GifFramesAndDelaysAddUpToTheRecording) {
    const rec::SectionWriter s = richSection(96, 64, 6, 150);
    write("rich.rec", rec::writePlayerFile({}, {{"", &s}}, {}));
    ASSERT_EQ(
        run("export " + path("rich.rec") + " -o " + path("out.gif") + " --no-cursor --no-marks --no-caption").status,
        0);
    const exporttest::Probe p = exporttest::probe(path("out.gif"));
    EXPECT_EQ(p.videoCodec, "gif");
    EXPECT_TRUE(p.audioCodec.empty());
    const std::vector<std::int64_t> delays = exporttest::videoPacketDurations(path("out.gif"));
    // One picture a frame; frames 3 and 4 repeat 2 (without the cursor, the
    // rings and the caption nothing changes): it is held for three.
    EXPECT_EQ(delays, (std::vector<std::int64_t>{15, 15, 45, 15}));
}

TEST_F(Export, AnInterruptedExportLeavesNothing) {
    const rec::SectionWriter s = richSection(320, 240, 400, 100);
    write("long.rec", rec::writePlayerFile({}, {{"", &s}}, {}));
    const std::string out = path("long.mkv");
    std::vector<std::string> args = {RECTOOL, "export", path("long.rec"), "-o", out, "--lossless"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, RECTOOL, nullptr, nullptr, argv.data(), environ), 0);
    // Once the partial file exists beside OUT, the export is under way.
    for (int i = 0; i < 500 && std::distance(fs::directory_iterator(dir_), {}) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_FALSE(fs::exists(out));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"long.rec"}));
}

TEST_F(Export, BadFilesAndBadArgumentsGetOneLineAndTheirStatus) {
    const rec::SectionWriter s = richSection(32, 24, 3);
    write("ok.rec", rec::writePlayerFile({}, {{"", &s}}, {}));
    write("junk.rec", Blob(500, 0x41));
    // Two frames that claim 24 days each: refused at once, never encoded. (In
    // a tagged player: without the tag no screen recording has such frames.)
    const rec::SectionWriter endless = richSection(32, 24, 2, 2147483647);
    write("endless.rec", rec::writePlayerFile({}, {{"endless", &endless}}, {.multiSection = true}));
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"export " + path("junk.rec") + " -o " + path("a.mp4"), 2, "junk.rec"},
        {"export " + path("missing.rec") + " -o " + path("a.mp4"), 2, "missing.rec"},
        {"export " + path("ok.rec") + " -o " + path("a.avi"), 1, ".mp4, .webm, .mkv, .gif or .html"},
        {"export " + path("junk.rec") + " -o " + path("a.html"), 2, "junk.rec"},
        {"export " + path("ok.rec") + " -o " + path("a.html") + " --fps 5", 1, "--fps"},
        {"export " + path("ok.rec") + " -o " + path("a.html") + " --lang eng,chi", 1, "--lang"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --no-text", 1, "--no-text"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --lossless", 1, "--lossless"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --range 2:9", 1, "--range"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --section 4", 1, "--section 4"},
        {"export " + path("ok.rec") + " -o " + path("a.html") + " --section 4", 1, "--section 4"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --fps 0", 1, "--fps"},
        {"export " + path("ok.rec") + " -o /nonexistent/dir/a.mp4", 2, "/nonexistent/dir"},
        {"export " + path("ok.rec"), 1, "-o"},
        {"export " + path("endless.rec") + " -o " + path("a.mp4"), 2, "longer than a day"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --speed 0", 1, "--speed"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --speed abc", 1, "--speed"},
        {"export " + path("ok.rec") + " -o " + path("a.mp4") + " --idle-limit -1", 1, "--idle-limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // one line, and for a usage error a second one saying where the usage is
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 1 ? 2 : 1) << r.err;
        EXPECT_FALSE(fs::exists(path("a.mp4")));
        EXPECT_FALSE(fs::exists(path("a.html")));
    }
}

// A section of `seconds` of 200 ms frames whose sound is a 440 Hz tone from
// 0.5 s for 2 s (8 kHz, mono).
rec::SectionWriter toneSection(double seconds) {
    rec::SectionOptions o;
    o.frameInterval = 200;
    o.settings.imageCoding = 3;
    const std::vector<std::int16_t> tone = rec::testing::toneSamples(8000, 0.5, 2.0);
    o.wav = wavOf(tone);
    return rec::testing::writeSection(rec::testing::makeRecording(64, 48, static_cast<int>(seconds * 5)), o);
}

TEST_F(Export, FasterOrSlowerThePicturesKeepTheirOrderAndTheToneItsPitch) {
    const rec::SectionWriter s = toneSection(4);
    write("tone.rec", rec::writePlayerFile({}, {{"", &s}}, {}));
    for (double rate : {1.5, 0.75}) {
        SCOPED_TRACE(rate);
        char speed[16];
        std::snprintf(speed, sizeof speed, "%g", rate);
        const ToolRun r =
            run("export " + path("tone.rec") + " -o " + path("tone.mkv") + " --lossless --speed " + speed);
        ASSERT_EQ(r.status, 0) << r.err;
        const exporttest::Probe p = exporttest::probe(path("tone.mkv"));
        EXPECT_NEAR(p.durationMs, 4000 / rate, 2);
        // The pictures of normal speed, in their order, at 1 / rate of their times.
        const std::vector<Shown> want = playerPictures(path("tone.rec"));
        const std::vector<exporttest::DecodedPicture> got = exporttest::decodeVideo(path("tone.mkv"));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].ptsMs, std::llround(static_cast<double>(want[i].ms) / rate)) << i;
            ASSERT_EQ(got[i].picture, want[i].picture) << i;
        }
        const std::vector<std::int16_t> samples = exporttest::decodeAudio(path("tone.mkv"));
        rec::testing::Sound sound{{}, 8000};
        for (std::int16_t v : samples) sound.samples.push_back(static_cast<float>(v) / 32768.0f);
        const std::size_t on = rec::testing::firstLoud(sound), off = rec::testing::lastLoud(sound);
        EXPECT_NEAR(sound.seconds(on), 0.5 / rate, 0.04);
        EXPECT_NEAR(sound.seconds(off), 2.5 / rate, 0.04);
        EXPECT_NEAR(rec::testing::dominantFrequency(sound, (on + off) / 2 - 2000, 4000), 440, 3);
    }
}

TEST_F(Export, KeyFramesStartEverySectionAndComeAtLeastEveryTwoSeconds) {
    // A quiet recording: one picture per change would leave key frames minutes apart.
    rec::SectionOptions o;
    o.frameInterval = 1000;
    o.settings.imageCoding = 3;
    const rec::SectionWriter a =
        rec::testing::writeSection(rec::testing::recordingOfPictures(64, 48, {0, 1, 1, 1, 1, 1, 1, 1, 1}), o);
    const rec::SectionWriter b = toneSection(3);
    write("quiet.rec", rec::writePlayerFile({}, {{"第一节", &a}, {"第二节", &b}}, {.multiSection = true}));
    for (const char* out : {"quiet.mp4", "quiet.webm"}) {
        SCOPED_TRACE(out);
        ASSERT_EQ(run("export " + path("quiet.rec") + " -o " + path(out)).status, 0);
        const std::vector<std::int64_t> keys = exporttest::videoKeyFramesMs(path(out));
        const exporttest::Probe p = exporttest::probe(path(out));
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), 0);
        for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i] - keys[i - 1], 2000) << keys[i];
        EXPECT_LE(p.durationMs - static_cast<double>(keys.back()), 2000);
        for (const exporttest::Chapter& c : p.chapters)
            EXPECT_NE(std::find(keys.begin(), keys.end(), c.startMs), keys.end()) << "a key frame at " << c.startMs;
        // The reported length is the pictures', the sound's pre-skip included.
        EXPECT_NEAR(p.durationMs, 12000, 1);
    }
}

TEST_F(Export, TheIdleLimitShortensStillsAndMovesTheChapters) {
    rec::SectionOptions o;
    o.frameInterval = 1000;
    o.settings.imageCoding = 3;
    std::vector<int> pictures;
    for (int n = 0; n < 30; ++n) pictures.push_back(n < 2 ? n : n < 28 ? 1 : n);
    const rec::SectionWriter a = rec::testing::writeSection(rec::testing::recordingOfPictures(64, 48, pictures), o);
    const rec::SectionWriter b = toneSection(3);
    write("idle.rec", rec::writePlayerFile({}, {{"第一节", &a}, {"第二节", &b}}, {.multiSection = true}));
    ASSERT_EQ(run("export " + path("idle.rec") + " -o " + path("idle.mkv") + " --idle-limit 2").status, 0);
    const exporttest::Probe p = exporttest::probe(path("idle.mkv"));
    // Frame 1's picture showed from 1 s to 28 s; now for 2 s: 25 s less.
    ASSERT_EQ(p.chapters.size(), 2u);
    EXPECT_EQ(p.chapters[1].startMs, 5000);
    EXPECT_NEAR(p.durationMs, 8000, 2);
}

// The lesson whose moments tests/player/timeline_test.cpp works out by hand,
// at 1.5x with an idle limit of 600 ms: B loses six frames, each frame lasts
// 2/3 of its interval. B's frame 16 (4.2 s into the page's time, and where a
// text that came with it is found) is the video's picture at 2.0 s. Each
// section's track is unpacked once, when the player opens it.
TEST_F(Export, TheChaptersAndThePicturesFallWhereTheTimelineHasThem) {
    write("lesson.rec", rec::testing::timelineLesson());
    const std::vector<exporttest::Chapter> chapters = {{0, 667, "A"}, {667, 3067, "B"}, {3067, 3334, "C"}};
    for (const auto& [name, container] :
         {std::pair{"lesson.mp4", rectool::Container::Mp4}, std::pair{"lesson.mkv", rectool::Container::Mkv}}) {
        SCOPED_TRACE(name);
        rectool::ExportRequest q;
        q.file = path("lesson.rec");
        q.out = path(name);
        q.encode.container = container;
        q.overlays.time = player::Overlays::Time::Never;
        q.rate = 1.5;
        q.idleLimitMs = 600;
        const std::int64_t unpacked = rec::audioUnpackings();
        const std::atomic<bool> stop{false};
        const rectool::ExportFigures f = rectool::exportRecording(q, {}, stop);
        EXPECT_EQ(rec::audioUnpackings() - unpacked, 2) << "A's track and B's, once each";
        EXPECT_EQ(f.durationMs, 3334);
        const exporttest::Probe p = exporttest::probe(path(name));
        EXPECT_EQ(p.chapters, chapters);
        EXPECT_NEAR(p.durationMs, 3334, 2);
        std::vector<std::int64_t> times;
        for (const exporttest::DecodedPicture& d : exporttest::decodeVideo(path(name))) times.push_back(d.ptsMs);
        // B starts, its frame 3 comes, its still holds until frame 16, C starts.
        for (std::int64_t at : {667, 1067, 2000, 3067})
            EXPECT_NE(std::find(times.begin(), times.end(), at), times.end()) << "a picture at " << at;
        EXPECT_EQ(std::count_if(times.begin(), times.end(), [](std::int64_t t) { return t > 1067 && t < 2000; }), 0);
    }
}

TEST(SectionSound, ATrackOfAnotherFormatIsConvertedWhole) {
    rectool::PcmTrack t;
    t.rate = 8000;
    t.channels = 1;
    t.samples = ramp(100000);  // more than one piece of the converter
    const rectool::PcmTrack c = rectool::convertTrack(t, 16000, 2);
    EXPECT_EQ(c.rate, 16000);
    EXPECT_EQ(c.channels, 2);
    EXPECT_NEAR(static_cast<double>(c.frames()), 200000.0, 64.0);
    for (std::size_t i = 0; i + 1 < c.samples.size(); i += 2) ASSERT_EQ(c.samples[i], c.samples[i + 1]);
}

}  // namespace
