#pragma once
// The playback core on a recording written by our own writer, driven without
// any window or Qt: a view that records what the core reports, a drawer that
// paints text as solid blocks, a clock whose timers the test ticks by hand and a
// sound device that logs its commands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "format/recording_decoder.h"
#include "format/writer/player_writer.h"
#include "player/playback_core.h"
#include "player/tick_delivery.h"
#include "tests/support/test_recordings.h"

namespace player_testing {

// Text as a block of 6 x 10 pixels a character in the text's colour; ellipses
// as the outline of their rectangle. Enough to see where and whether they are
// drawn.
class BlockDrawer : public player::PictureDrawer {
public:
    rec::Rect drawText(rec::Image& target, int x, int y, const std::string& utf8, const player::FontSpec&,
                       std::uint32_t rgb) override {
        texts.push_back(utf8);
        fill(target, x, y, static_cast<int>(utf8.size()) * 6, 10, rgb);
        return rec::Rect{x, y, static_cast<int>(utf8.size()) * 6, 10};
    }
    rec::Rect drawEllipse(rec::Image& target, int left, int top, int width, int height, std::uint32_t rgb,
                          int penWidth) override {
        ++ellipses;
        fill(target, left, top, width, penWidth, rgb);
        fill(target, left, top + height - penWidth, width, penWidth, rgb);
        fill(target, left, top, penWidth, height, rgb);
        fill(target, left + width - penWidth, top, penWidth, height, rgb);
        return rec::Rect{left, top, width, height};
    }
    std::vector<std::string> texts;
    int ellipses = 0;

private:
    static void fill(rec::Image& t, int x, int y, int w, int h, std::uint32_t rgb) {
        for (int j = std::max(y, 0); j < std::min(y + h, t.height); ++j)
            for (int i = std::max(x, 0); i < std::min(x + w, t.width); ++i) t.row(j)[i] = 0xFF000000u | rgb;
    }
};

// Timers that never tick by themselves; `failBegin` makes the clock fail to
// start ("设置定时器失败"), which most tests want: they step by hand. `faults`
// make the calls fail as a timer device may, for the messages of such failures.
class HandClock : public player::ClockPort {
public:
    bool beginPeriod() override {
        if (failBegin || faults.begin) return false;
        ++openPeriods;
        return true;
    }
    // Ending a period that was never begun fails, as on the device.
    int endPeriod() override {
        if (faults.end || openPeriods == 0) return 1;
        --openPeriods;
        return 0;
    }
    std::uint32_t startFrameTimer(double periodMs) override { return faults.frameTimer ? 0 : add("frame", periodMs); }
    std::uint32_t startCursorTimer(double periodMs) override {
        return faults.cursorTimer ? 0 : add("cursor", periodMs);
    }
    int killTimer(std::uint32_t id) override {
        for (auto& t : timers)
            if (t.id == id && t.alive) return t.alive = false, 0;
        return 1;
    }
    int liveTimers() const {
        return static_cast<int>(std::count_if(timers.begin(), timers.end(), [](const Timer& t) { return t.alive; }));
    }
    struct Timer {
        std::uint32_t id;
        std::string kind;
        double period;
        bool alive;
    };
    // The live frame timer (id 0: none).
    Timer liveFrameTimer() const {
        for (auto t = timers.rbegin(); t != timers.rend(); ++t)
            if (t->alive && t->kind == "frame") return *t;
        return Timer{0, "frame", 0, false};
    }
    struct Faults {
        bool begin = false, end = false, frameTimer = false, cursorTimer = false;
    };
    std::vector<Timer> timers;
    bool failBegin = true;
    Faults faults;
    int openPeriods = 0;

private:
    std::uint32_t add(const char* kind, double period) {
        timers.push_back(Timer{++lastId_, kind, period, true});
        return lastId_;
    }
    std::uint32_t lastId_ = 0;
};

// Logs "open", "play <ms>", "stop", "close".
class LoggingDevice : public recplatform::WaveDevice {
public:
    explicit LoggingDevice(std::vector<std::string>& log) : log_(log) {}
    int open(const std::string&) override { return log("open"), open_ = true, 0; }
    int play(std::int64_t ms, double tempo) override {
        char at[32];
        std::snprintf(at, sizeof at, "%g", tempo);
        return log("play " + std::to_string(ms) + (tempo == 1 ? "" : std::string(" x") + at)), 0;
    }
    int stop() override { return log("stop"), 0; }
    int close(bool) override { return log("close"), open_ = false, 0; }
    bool isOpen() const override { return open_; }

private:
    void log(const std::string& s) { log_.push_back(s); }
    std::vector<std::string>& log_;
    bool open_ = false;
};

// A track file in the test's temporary folder.
class TestTrack : public player::TrackFile {
public:
    TestTrack() {
        char name[] = "/tmp/recplay-core-track-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path_ = name;
    }
    ~TestTrack() override { ::unlink(path_.c_str()); }
    int openForWriting() override { return ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC); }
    std::string path() const override { return path_; }

private:
    std::string path_;
};

// Records what the core reports.
class RecordingView : public player::PlayerView {
public:
    void showPicture(const rec::Image&, const rec::Rect& changed, bool scaled) override {
        ++pictures;
        lastChanged = changed;
        lastScaled = scaled;
        if (duringPicture) duringPicture();
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void requestClose() override { ++closeRequests; }
    void sectionEnded() override { ++ends; }
    void applyWindowOptions(const rec::PlayOptions& o) override { windowTitle = o.title; }
    void layoutPicture() override { ++layouts; }
    void centreOnDesktop() override { ++centred; }
    void transportChanged() override { ++transportChanges; }
    void showPosition(std::int32_t k, const std::string& r) override {
        positions.push_back(k);
        readout = r;
    }
    void sectionStarted() override { ++sectionStarts; }
    void seekProgress(std::int32_t done, std::int32_t total) override { progress.emplace_back(done, total); }
    void sectionCounter(int current, int count) override {
        counter = std::to_string(current) + "/" + std::to_string(count);
    }
    void offerControlWindow() override { ++offers; }

    std::function<void()> duringPicture;  // runs while a picture is shown, inside the step
    int pictures = 0, closeRequests = 0, ends = 0, transportChanges = 0, offers = 0, layouts = 0, centred = 0;
    rec::Rect lastChanged;
    bool lastScaled = false;
    std::vector<std::string> messages;
    std::string windowTitle, readout, counter;
    std::vector<std::int32_t> positions;
    int sectionStarts = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
};

using rec::testing::Blob;
using rec::testing::singlePlayer;
using rec::testing::threeSectionPlayer;
using rec::testing::windowedOptions;

// The picture after frame k of a section as the library rebuilds it, with the
// cursor of frame k drawn over it.
inline rec::Image pictureAt(const rec::Recording& recording, int section, std::int32_t k, bool withCursor = true) {
    auto rebuilt = rec::rebuildPicture(recording.bytes(), recording.section(section), k);
    EXPECT_TRUE(rebuilt.ok());
    rec::Image picture = rebuilt->picture;
    if (withCursor && rebuilt->hasCursor)
        rec::drawImageBlended(picture, rebuilt->cursorIcon, rebuilt->cursor.x, rebuilt->cursor.y);
    return picture;
}

class CoreTest : public ::testing::Test {
protected:
    // Opens `file` and its first section as the window's first showing does,
    // with a fresh view. `clock`: the clock starts (the hand clock's timers
    // exist but never tick).
    void open(const Blob& file, const std::string& commandLine = {}, bool clock = false) {
        core.reset();
        view = RecordingView{};
        recording = rec::testing::opened(file);
        hand.failBegin = !clock;
        player::CorePorts ports;
        ports.view = &view;
        ports.drawer = &drawer;
        ports.clock = &hand;
        ports.makeDevice = [this] { return std::make_unique<LoggingDevice>(audio); };
        ports.makeTrack = [] { return std::make_unique<TestTrack>(); };
        player::CoreOptions options;
        options.commandLine = commandLine;
        core = std::make_unique<player::PlaybackCore>(ports, recording, options);
        ticks = std::make_unique<player::TickDelivery>(*core);
        core->prepareWindow();
        core->start(0);
        if (!clock) std::erase(view.messages, std::string("设置定时器失败"));
    }

    // The picture after frame k as the library rebuilds it, with the cursor of
    // frame k drawn over it.
    rec::Image expectedAt(std::int32_t k, bool withCursor = true) const {
        return pictureAt(*recording, core->state().section, k, withCursor);
    }

    player::PlaybackState state() const { return core->state(); }

    // The cursor image in force at frame k.
    rec::Image cursorIconAt(std::int32_t k) const {
        return rec::rebuildPicture(recording->bytes(), recording->section(state().section), k)->cursorIcon;
    }

    const rec::Image& shown() const { return core->screen(); }

    void step(int times = 1) {
        for (int i = 0; i < times; ++i) core->onFrameTick();
    }

    // One frame step during which `missed` frame ticks come, as the timers'
    // threads give them while a step runs: counted, never delivered.
    void stepMissing(int missed) {
        view.duringPicture = [this, missed] {
            for (int i = 0; i < missed; ++i) ticks->frameTick(0, [](std::function<void()>) { ADD_FAILURE(); });
        };
        step();
        view.duringPicture = {};
    }

    BlockDrawer drawer;
    HandClock hand;
    RecordingView view;
    std::vector<std::string> audio;
    std::shared_ptr<const rec::Recording> recording;
    std::unique_ptr<player::PlaybackCore> core;
    // The timers' way in: a tick of the frame timer as a timer's thread gives it.
    std::unique_ptr<player::TickDelivery> ticks;
};

}  // namespace player_testing
