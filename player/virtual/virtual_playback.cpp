/*
 * Runs the playback core on a clock that jumps from one due tick to the next, so that a section
 * plays without waiting. playVirtually connects the core to a view, a sound device and a track in
 * memory, starts it, then loops: find the timer due next, report a held picture if time is about
 * to move, deliver the tick. The view and the device stamp the core's pictures and sound commands
 * with the clock's time and pass them to the caller's sinks. The view's ended and closed flags
 * stop the loop.
 */
#include "player/virtual/virtual_playback.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "format/mapped_file.h"
#include "player/tick_delivery.h"
#include "player/virtual_timers.h"

namespace player {
namespace {

// The sound device: records the commands with the virtual time.
class RecordingDevice : public recplatform::WaveDevice {
public:
    RecordingDevice(const VirtualTimers& clock, const SoundSink& sink) : clock_(clock), sink_(sink) {}
    int open(const std::string&) override { return report("open", 0), open_ = true, 0; }
    // On a device that is not open, a command returns 1 and is not reported; stop and close keep
    // the same rule.
    int play(std::int64_t fromMs, double tempo) override { return open_ ? (report("play", fromMs, tempo), 0) : 1; }
    int stop() override { return open_ ? (report("stop", 0), 0) : 1; }
    int close(bool) override {
        if (!open_) return 1;
        report("close", 0);
        open_ = false;
        return 0;
    }
    bool isOpen() const override { return open_; }

private:
    void report(const char* command, std::int64_t from, double tempo = 1) {
        if (sink_) sink_(SoundCommand{clock_.now, command, from, tempo});
    }
    const VirtualTimers& clock_;
    const SoundSink& sink_;
    bool open_ = false;
};

// The sound track in memory: nothing is written to disk.
class MemoryTrack : public TrackFile {
public:
    MemoryTrack() : fd_(::memfd_create("recplay-track", MFD_CLOEXEC)) {}
    ~MemoryTrack() override {
        if (fd_ >= 0) ::close(fd_);
    }
    int openForWriting() override {
        if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return -1;
        // The writer gets a duplicate it can close, as unpackTrack does, while fd_ keeps the
        // contents alive. Duplicates share one file offset and ftruncate does not move it, so
        // without the rewind a second writing would start where the first stopped.
        const int fd = ::dup(fd_);
        if (fd >= 0) ::lseek(fd, 0, SEEK_SET);
        return fd;
    }
    // Names the open descriptor, so it leads to the track only within this process and while this
    // object lives.
    std::string path() const override { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// Receives what the core shows. Each picture goes to the sink at once or, with settledOnly, waits
// in pending_ and is merged with later ones of the same millisecond.
class VirtualView : public PlayerView {
public:
    VirtualView(const VirtualTimers& clock, const PictureSink& sink, VirtualResult& result)
        : clock_(clock), sink_(sink), result_(result) {}
    void showPicture(const rec::Image& screen, const rec::Rect& changed, bool) override {
        // The first picture comes once the opening has done its work.
        if (opened && std::exchange(reportOpened, false)) opened();
        if (!sink_) return;
        if (settledOnly) {
            // Held until the clock moves on: the screen stays as it is until then.
            if (pending_ && pending_->ms == clock_.now) {
                pending_->changed = pending_->changed.united(changed);
                pending_->frame = frameOnScreen();
                // Once set it stays set: a frame step followed by a glide's sub-step at the same
                // millisecond is still reported as a frame step.
                pending_->frameStep = pending_->frameStep || phase != Phase::Glide;
                return;
            }
            flush();
            pending_ = VirtualPicture{clock_.now, &screen, changed, frameOnScreen(), phase != Phase::Glide};
            return;
        }
        sink_(VirtualPicture{clock_.now, &screen, changed, frameOnScreen(), phase != Phase::Glide});
    }
    // Reports the picture held back, once nothing more can change it.
    void flush() {
        // pending_ is emptied before the sink runs, so a second flush reports nothing.
        if (pending_) sink_(*std::exchange(pending_, std::nullopt));
    }
    // A frame step shows nextFrame; the opening and the glide show the frame before it.
    std::int32_t frameOnScreen() const {
        // With nextFrame at 5, a frame step's picture is frame 5 and a glide's is frame 4. The
        // floor of 0 covers an opening where nextFrame is still 0.
        return core ? std::max(core->state().nextFrame - (phase == Phase::FrameStep ? 0 : 1), 0) : 0;
    }

    void showMessage(const std::string& text) override { result_.messages.push_back(text); }
    void requestClose() override { closed = true; }
    void sectionEnded() override { ended = true; }

    const PlaybackCore* core = nullptr;
    std::function<void()> opened;
    bool reportOpened = true;
    enum class Phase { Opening, FrameStep, Glide } phase = Phase::Opening;
    bool closed = false, ended = false;
    bool settledOnly = false;

private:
    const VirtualTimers& clock_;
    const PictureSink& sink_;
    VirtualResult& result_;
    std::optional<VirtualPicture> pending_;
};

}  // namespace

VirtualResult playVirtually(std::shared_ptr<const rec::Recording> recording, const VirtualOptions& options,
                            const PictureSink& onPicture, const SoundSink& onSound, const std::function<bool()>& stop) {
    VirtualResult result;
    if (!recording || options.section < 0 || options.section >= recording->sectionCount()) {
        result.error = "no section " + std::to_string(options.section);
        return result;
    }
    // The clock, the view and the track pointer are declared before the core, so they outlive it:
    // the core and the device hold pointers or references to them.
    VirtualTimers clock;
    VirtualView view(clock, onPicture, result);
    view.settledOnly = options.settledOnly;
    CorePorts ports;
    ports.view = &view;
    ports.drawer = options.drawer;
    ports.clock = &clock;
    ports.makeDevice = [&clock, &onSound] { return std::make_unique<RecordingDevice>(clock, onSound); };
    const TrackFile* track = nullptr;
    ports.makeTrack = [&track] {
        auto made = std::make_unique<MemoryTrack>();
        // Ownership goes to whoever called makeTrack; the plain pointer is only for reading the
        // track back in the opened callback.
        track = made.get();
        return made;
    };
    CoreOptions coreOptions;
    coreOptions.overlays = options.overlays;
    if (options.range) coreOptions.playRange = PlayRange{options.section, options.range->first, options.range->second};
    coreOptions.stopAtEnd = true;
    coreOptions.keepSeekPictures = false;  // it plays straight through
    coreOptions.rate = options.rate;
    coreOptions.idleLimitMs = options.idleLimitMs;
    PlaybackCore core(ports, std::move(recording), coreOptions);
    TickDelivery ticks(core);
    // The core is built on the view and the view reads the core's state, so the link back is made
    // here, before start() can show a picture.
    view.core = &core;
    if (options.onOpened) {
        view.opened = [&] {
            OpenedSection opened;
            opened.cuts = core.timeline().cuts(options.section);
            // The mapping ends with this callback, so onOpened has to copy any sound it wants to
            // keep.
            std::optional<rec::MappedFile> mapped;
            if (core.state().hasAudio && track) {
                if (auto m = rec::MappedFile::open(track->path())) mapped.emplace(std::move(*m));
            }
            if (mapped) opened.track = mapped->bytes();
            options.onOpened(opened);
        };
    }
    core.start(options.section);
    result.frameInterval = core.state().frameInterval;
    if (view.closed || !core.state().hasSection) {
        result.error = result.messages.empty() ? "the section cannot be played" : result.messages.back();
        return result;
    }
    while (!view.ended && !view.closed) {
        if (stop && stop()) break;
        const auto id = clock.nextDue();
        if (!id) break;  // no clock: nothing moves
        VirtualTimers::Timer& t = clock.timer(*id);
        if (!t.frame && core.glideIdle()) {
            // Ticks that could only count until the next frame step are passed
            // over at once: a long frame interval has millions of them.
            if (const auto frameDue = clock.nextFrameDue(); frameDue && *frameDue > t.due()) {
                // t refers to the stored timer, so this moves its next tick without moving the
                // clock. With a glide period of 10 from 0 and a frame due at 100, next jumps from
                // 1 to 10; both are then due at 100 and the frame goes first. The next + 1 makes
                // sure each pass advances.
                t.next = std::max(t.next + 1, t.firstAtOrAfter(*frameDue));
                continue;
            }
        }
        // Has to come before takeNextDue moves the clock: a tick at another millisecond means the
        // held picture can no longer change.
        if (t.due() != clock.now) view.flush();
        const auto tick = clock.takeNextDue();
        // Set before the delivery, because showPicture reads the phase while the core handles the
        // tick.
        view.phase = tick->frame ? VirtualView::Phase::FrameStep : VirtualView::Phase::Glide;
        ticks.deliverNow(tick->id, tick->frame);
    }
    // The loop can end with a picture still held. It goes out before core.close(), as it only
    // points to the image the core passed.
    view.flush();
    result.endMs = clock.now;
    core.close();
    // A close requested during playback makes the result an error, while a stop asked for by the
    // caller still ends with ok.
    if (view.closed) {
        result.error = result.messages.empty() ? "playback stopped" : result.messages.back();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace player
