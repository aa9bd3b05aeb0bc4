/*
 * Runs a recording inside the page: open() turns the file's bytes into a playback core, tick()
 * feeds that core the timer ticks that have come due, and the core answers through the view
 * callbacks, which hand plain numbers and strings on to JavaScript. Time is kept as a pair,
 * timers_.now and zero, where page time minus zero gives timer time, so moving zero forward makes
 * the recording's clock stand still. Pixels are not passed along: showPicture() updates rgba_ and
 * tells the page just the changed rectangle. open() must succeed before tick() has anything to
 * deliver.
 */
#include "web/native/web_player.h"

#include <emscripten.h>
#include <fcntl.h>

#include <algorithm>

#include "web/native/browser_sound.h"

// What the core reports goes to the page's view object (web/src/player.js).
// clang-format off
EM_JS(void, recplay_view_picture, (int x, int y, int w, int h), { Module.recplayView.picture(x, y, w, h); });
// UTF8ToString makes a JavaScript string during the call, so the caller's buffer need not outlive
// it.
EM_JS(void, recplay_view_message, (const char* text), { Module.recplayView.message(UTF8ToString(text)); });
EM_JS(void, recplay_view_close, (), { Module.recplayView.close(); });
EM_JS(void, recplay_view_window, (const char* title, int colour), {
    Module.recplayView.window(UTF8ToString(title), colour);
});
EM_JS(void, recplay_view_layout, (int w, int h), { Module.recplayView.layout(w, h); });
EM_JS(void, recplay_view_transport, (), { Module.recplayView.transport(); });
EM_JS(void, recplay_view_position, (int k, const char* readout), {
    Module.recplayView.position(k, UTF8ToString(readout));
});
EM_JS(void, recplay_view_section, (int maximum, int thumb), { Module.recplayView.section(maximum, thumb); });
EM_JS(void, recplay_view_seek_progress, (int done, int total), { Module.recplayView.seekProgress(done, total); });
EM_JS(void, recplay_view_counter, (int current, int count), { Module.recplayView.counter(current, count); });
EM_JS(void, recplay_view_progress, (int state, int value, int section), {
    Module.recplayView.progress(state, value, section);
});
// clang-format on

namespace web {
namespace {

// The sound track's file lives in the module's memory file system: nothing
// reaches the disk, and only this page sees it.
class MemoryTrack : public player::TrackFile {
public:
    // Returns a file descriptor, or -1 on failure. O_TRUNC empties what an earlier track left,
    // since the path is the same for every track.
    int openForWriting() override { return ::open(path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }
    std::string path() const override { return "/tmp/rcau.wav"; }
};

// A tab that was hidden gets no ticks; on its return at most this much of the
// clock's time is made up, the rest is time the clock stood still.
constexpr std::int64_t kMaxBacklogMs = 5000;
// The most one tick() works before it lets the page go on; ticks still due
// then are time the clock stood still (the picture falls behind, as an
// overloaded window's does), so a recording too heavy to play in real time
// never hangs the tab.
constexpr double kTickBudgetMs = 40;

}  // namespace

std::uint32_t WebPlayer::WallTimers::startFrameTimer(double periodMs) {
    catchUp();
    return VirtualTimers::startFrameTimer(periodMs);
}

std::uint32_t WebPlayer::WallTimers::startCursorTimer(double periodMs) {
    catchUp();
    return VirtualTimers::startCursorTimer(periodMs);
}

// Before the first tick() zero is still -1 and the timers keep their own time. The max keeps now
// from running backwards.
void WebPlayer::WallTimers::catchUp() {
    if (zero >= 0) now = std::max(now, static_cast<std::int64_t>(emscripten_get_now() - zero));
}

WebPlayer::WebPlayer(std::vector<std::uint8_t> file, player::CoreOptions options, AskedRange range, std::string name)
    : file_(std::move(file)), options_(std::move(options)), range_(range), name_(std::move(name)) {}

// core_ is null if open() was never called or refused the file.
WebPlayer::~WebPlayer() {
    if (core_) core_->close();
}

// Call it once, as it moves file_ away.
bool WebPlayer::open() {
    // The bytes were the page's file; the recording reads them where they are.
    auto recording = rec::Recording::fromBytes(std::move(file_), name_);
    // A file can fail to read at all, or read and still report a problem; both end up in one
    // optional.
    std::optional<std::string> problem = recording ? recording->problem() : recording.error();
    if (problem) {
        showMessage(*problem);
        return false;
    }
    // Needs the recording, so it comes before the move into the core below.
    options_.playRange = player::playerRange(*recording, range_, options_.commandLine);
    player::CorePorts ports;
    ports.view = this;
    ports.drawer = &drawer_;
    ports.clock = &timers_;
    ports.makeDevice = [] { return makeBrowserWaveDevice(); };
    ports.makeTrack = [] { return std::make_unique<MemoryTrack>(); };
    core_ = std::make_unique<player::PlaybackCore>(
        std::move(ports), std::make_shared<const rec::Recording>(std::move(*recording)), options_);
    ticks_ = std::make_unique<player::TickDelivery>(*core_);
    // Runs after core_ is set because layoutPicture() and sectionStarted() read core_. The view
    // may be asked to close during this call, and then playback must not start.
    core_->prepareWindow();
    if (closed_) return false;
    core_->start(0);
    return !closed_;
}

// nowMs has to be on the same clock as emscripten_get_now(), from which catchUp() subtracts the
// same zero.
void WebPlayer::tick(double nowMs) {
    double& zero = timers_.zero;
    if (zero < 0) zero = nowMs - static_cast<double>(timers_.now);
    std::int64_t target = static_cast<std::int64_t>(nowMs - zero);
    // With zero 1000, now 2000 and nowMs 20000 the target is 19000, a backlog of 17000. zero moves
    // on by 12000 to 13000 and the target becomes 7000, which is again nowMs - zero.
    if (target - timers_.now > kMaxBacklogMs) {
        zero += static_cast<double>(target - timers_.now - kMaxBacklogMs);
        target = timers_.now + kMaxBacklogMs;
    }
    const double started = emscripten_get_now();
    // Checked anew on each turn, since a delivered tick can close the player or change which timer
    // is due next.
    while (!closed_ && core_ && !core_->isClosing()) {
        const auto due = timers_.nextDue();
        if (!due || timers_.timer(*due).due() > target) break;
        // Tested before a tick is taken, so none is lost. Moving zero makes nowMs match
        // timers_.now, and the next call resumes with the ticks still waiting.
        if (emscripten_get_now() - started > kTickBudgetMs) {
            zero += static_cast<double>(target - timers_.now);
            return;
        }
        const auto tick = timers_.takeNextDue(target);
        ticks_->deliverNow(tick->id, tick->frame);
        if (!tick->frame || pauseAt_ < 0) continue;
        const player::PlaybackState s = core_->state();
        // nextFrame - 1 is the frame just shown: pauseAt_ 10 triggers once nextFrame reaches 11,
        // or more after a jump. If pausing is not possible yet, the request stays for a later
        // frame step.
        if (s.nextFrame - 1 >= pauseAt_ && !s.paused && s.pauseEnabled) {
            pauseAt_ = -1;
            core_->setPaused(true);
        }
    }
    // A timer started during delivery may already have moved now past target, hence the max.
    timers_.now = std::max(timers_.now, target);
}

void WebPlayer::showPicture(const rec::Image& screen, const rec::Rect& changed, bool) {
    if (rgba_.size() != screen.pixels.size() * 4) {
        rgba_.assign(screen.pixels.size() * 4, 0);
        layoutPicture();
    }
    // Clipping keeps the row pointers below inside both buffers.
    const rec::Rect r = changed.clipped(screen.width, screen.height);
    if (r.empty()) return;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t* from = screen.row(y) + r.x;
        // Four bytes a pixel: at width 640, x 10, y 2 the offset is (1280 + 10) * 4 = 5160.
        std::uint8_t* to = rgba_.data() + (static_cast<std::size_t>(y) * screen.width + r.x) * 4;
        for (int x = 0; x < r.width; ++x, to += 4) {
            // 0x00123456 becomes the bytes 12 34 56 FF; the source's top byte is dropped and alpha
            // is always opaque.
            const std::uint32_t p = from[x];
            to[0] = static_cast<std::uint8_t>(p >> 16);
            to[1] = static_cast<std::uint8_t>(p >> 8);
            to[2] = static_cast<std::uint8_t>(p);
            to[3] = 255;
        }
    }
    recplay_view_picture(r.x, r.y, r.width, r.height);
}

void WebPlayer::showMessage(const std::string& text) {
    recplay_view_message(text.c_str());
}

// Just sets a flag and tells the page, leaving the core alive, because the core may be the caller;
// open() and tick() look at the flag once it returns.
void WebPlayer::requestClose() {
    closed_ = true;
    recplay_view_close();
}

void WebPlayer::applyWindowOptions(const rec::PlayOptions& options) {
    recplay_view_window(options.title.c_str(), static_cast<int>(options.windowRgb));
}

void WebPlayer::layoutPicture() {
    const player::PlaybackState s = core_->state();
    recplay_view_layout(s.width, s.height);
}

void WebPlayer::transportChanged() {
    recplay_view_transport();
}

void WebPlayer::showPosition(std::int32_t k, const std::string& readout) {
    recplay_view_position(k, readout.c_str());
}

void WebPlayer::sectionStarted() {
    const player::PlaybackState s = core_->state();
    // The maximum is the last index, so 12 key frames give 0 to 11, and none gives 0 rather than
    // -1.
    recplay_view_section(std::max(s.keyFrameCount - 1, 0), s.keyFrame);
}

void WebPlayer::seekProgress(std::int32_t done, std::int32_t total) {
    recplay_view_seek_progress(done, total);
}

void WebPlayer::sectionCounter(int current, int count) {
    recplay_view_counter(current, count);
}

// The three progress calls share one page function, told apart by its first argument: 0 begins, 1
// steps, 2 ends. The section is known just at the beginning; the others pass -1.
void WebPlayer::progressBegin(int maximum, int section) {
    recplay_view_progress(0, maximum, section);
}

void WebPlayer::progressStep(int position) {
    recplay_view_progress(1, position, -1);
}

void WebPlayer::progressEnd() {
    recplay_view_progress(2, 0, -1);
}

}  // namespace web
