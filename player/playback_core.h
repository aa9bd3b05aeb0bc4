#pragma once
// The playback core: plays one opened recording. It holds the open section,
// the frame reader, the picture builder, the seek cache, the back buffer and
// the composition of the screen, and keeps the clock's rules (frame step,
// catching up, cursor glide, play range, section ends), seeking, the section
// switch and the sound commands. It has no timers and no window: it advances
// when told (a tick, a command, a seek, a step) and reports through PlayerView.
// Every front end drives it the same way: the window with real timers, the
// virtual clock (export, tests) with virtual ones, the page with the browser's
// clock; their timers' ticks reach it through TickDelivery.
//
// Using it: construct it on a Recording with the ports it reports to, call
// prepareWindow (the window's options) and start; then deliver ticks, call
// commands, read state(). Its state is its own: views read the snapshot and
// change things only through the commands below.
//
// Threads. Everything runs on one driving thread (the user-interface thread),
// except what TickDelivery does on the timers' threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "format/frame_reader.h"
#include "format/picture_builder.h"
#include "format/picture_cache.h"
#include "format/recording.h"
#include "player/clock_port.h"
#include "player/core_listeners.h"
#include "player/frame_composer.h"
#include "player/frame_step_gate.h"
#include "player/idle_timeline.h"
#include "player/play_range.h"
#include "player/playback_state.h"
#include "player/player_audio.h"
#include "player/player_view.h"
#include "player/sound_track.h"
#include "player/timeline.h"

namespace player {

class TickDelivery;

// What the driver lends the core. All of them outlive it.
struct CorePorts {
    PlayerView* view = nullptr;
    PictureDrawer* drawer = nullptr;
    ClockPort* clock = nullptr;
    WaveDeviceFactory makeDevice;  // the sound device
    TrackFactory makeTrack;        // the file the sound track is unpacked into
};

// What the screen shows beyond the picture. The window shows everything the
// recording asks for; an export may leave overlays out or add the readout.
struct Overlays {
    bool cursor = true, marks = true, caption = true;
    enum class Time { AsRecorded, Always, Never } time = Time::AsRecorded;
};

// How a navigation command treats playing: PauseFirst leaves playback paused
// on the new place (the control window's stepping and go-to-frame, the click
// marks); KeepPlaying goes on playing from it when it was playing (a seek of
// the page's, a section). In the format's own fast play, which cannot pause,
// playing goes on either way.
enum class Navigation { PauseFirst, KeepPlaying };

// How a driver wants the recording played.
struct CoreOptions {
    // The player's option text: "playfromto(a,b)" plays frames a to b of a
    // single-section player and then ends. At most 1023 characters are kept.
    std::string commandLine;
    Overlays overlays;
    // Frames [first, end) of its section (kept inside it), instead of the
    // option text's range (play_range.h).
    std::optional<PlayRange> playRange;
    // At the end of a section (or the play range) the clock stops and the view
    // hears sectionEnded, instead of looping, switching or closing: drivers that
    // play a section once (the virtual clock, export).
    bool stopAtEnd = false;
    // Pictures kept as playback passes them, so that a seek starts near its
    // frame. A driver that never seeks goes without: each is a copy of the
    // whole picture.
    bool keepSeekPictures = true;
    // Watching at one's own pace (see the commands of that name).
    double rate = 1;
    std::int64_t idleLimitMs = 0;
    bool pauseAtMarks = false;
};

class PlaybackCore {
public:
    PlaybackCore(CorePorts ports, std::shared_ptr<const rec::Recording> recording, CoreOptions options = {});
    ~PlaybackCore();
    PlaybackCore(const PlaybackCore&) = delete;
    PlaybackCore& operator=(const PlaybackCore&) = delete;

    // ---- starting
    // The first section's window options, once: the menu's check marks, then
    // the view's window (colour, border, state, position, title).
    void prepareWindow();  // the designed name was repareplay1
    // Plays `section` from its first frame: the section counter, the opening,
    // the clock and the sound (the first showing of the window).
    void start(int section = 0);
    // Switches to another section of a multi-section player (the sections
    // menus, and the end of a section).
    void switchSection(int section);  // the designed name was playdjexei

    // ---- what the views read
    PlaybackState state() const;
    const rec::Recording& recording() const { return *recording_; }
    // The open section's options as the author chose them.
    const rec::PlayOptions& options() const { return options_; }
    std::span<const rec::KeyFrame> keyFrames() const;
    // The section's caption for the sections menus (UTF-8).
    std::string sectionCaption(int section) const { return recording_->caption(section); }
    // What the picture box shows: the back buffer with the rings and the cursor.
    const rec::Image& screen() const { return composer_.screen(); }
    // The back buffer: the picture with the caption and the time readout.
    const rec::Image& frameBuffer() const { return frameBuffer_; }
    const FrameComposer& composer() const { return composer_; }
    const rec::PictureCache* seekCache() const { return cache_ ? &*cache_ : nullptr; }
    bool isClosing() const { return closing_; }

    // ---- commands of the menus, the keys and the control window: the whole
    // set a front end calls (docs/ARCHITECTURE.md, "The command set")
    void togglePause();  // "暂停"
    // Paused (true) or playing (false): nothing when it already is so, in fast
    // play (which cannot pause) or past the end. The page's play() and pause().
    void setPaused(bool paused);
    void toggleFastPlay();   // "快速播放"
    void toggleLoop();       // "循环播放"
    void toggleExitAtEnd();  // "结束自动退出"
    void toggleShowTime();   // "显示时间"
    // "全屏幕" and "自动缩放": the check marks; the window changes its shape.
    void toggleFullScreen();
    void toggleAutoScale();
    void restart();  // "重新开始": to key frame 0
    // "退出": the view the core plays in is asked to close, as at the end.
    void quit();

    // ---- watching at one's own pace
    // The playback rate, kMinRate to kMaxRate (pace_options.h): every timer runs
    // at its period divided by it, so the pictures are normal speed's, each
    // shown for 1 / rate of its time, and the sound plays at the rate with its
    // pitch kept. Paused or in fast play (the author's own option, which keeps
    // its rules), it takes effect when playing resumes. Section switches,
    // loops and restarts keep it.
    void setRate(double rate);
    // One of kRateSteps slower (-1) or faster (+1) than the rate in force
    // (nextRateStep); the ends of the steps stay where they are.
    void stepRate(int direction);
    // Still and silent stretches longer than `ms` are shortened to about it
    // (idle_timeline.h); 0 keeps them whole. The open section is worked out
    // again at once.
    void setIdleLimit(std::int64_t ms);
    // Playing pauses at each frame with a click mark (a step-by-step lesson).
    void setPauseAtMarks(bool pause);
    // The frames of the open section's click marks, in order.
    const std::vector<std::int32_t>& markFrames() const { return markFrames_; }
    // Where each moment of the recording is: the play range, the rate in
    // force, and the idle cuts of the sections opened under the limit in force.
    const Timeline& timeline() const;

    // ---- navigation: every way to another place, called alike by the
    // windows' buttons and keys and by the page
    // A navigation is being chosen (the position strip is pressed, the frame
    // number is being typed): playing pauses as PauseFirst would.
    void beginNavigation() { pauseForNavigation(Navigation::PauseFirst); }
    // Frame t of the open section on screen (go-to-frame, the position strip,
    // a seek).
    void goToFrame(std::int32_t t, Navigation how);
    // One frame on (+1, "后一帧"; never past the end or the play range's) or
    // back (-1, "前一帧": the frame before the one on screen).
    void step(int direction, Navigation how);
    // The next (+1) or previous (-1) click mark after or before the frame on
    // screen, within the play range; nothing when there is none.
    void goToMark(int direction, Navigation how);
    // Section `section` (nothing when it does not exist), from its first
    // frame: a section opens playing, unless PauseFirst.
    void goToSection(int section, Navigation how);
    // The next (+1) or previous (-1) section; nothing past the last or before
    // the first.
    void stepSection(int direction, Navigation how);
    // Frame `frame` of section `section`: the section switch first when it is
    // another one, paused there when playing was paused.
    void goTo(int section, std::int32_t frame, Navigation how);
    // The track bar's jump: the stream to key frame `position` and one frame
    // step there; playing goes on. False when the jump was not made.
    bool jumpToKeyFrame(int position);
    // Frame t on screen through the ordinary frame step, as it stands (the
    // navigation commands above decide about pausing); nextFrame is t + 1.
    void showFrameAt(std::int32_t t);

    // ---- the view's layout
    // Holds frame steps off while the picture box changes (waits for a step
    // under way first); release lets them run again.
    void holdFrameSteps();
    void releaseFrameSteps();
    // False when a frame step still runs (suspended on this thread, or for more
    // than 5 s).
    bool waitUntilNoFrameStep();
    // The picture is stretched over a box smaller than it (the window's layout).
    void setScaledView(bool scaled) { scaledView_ = scaled; }

    // ---- views beyond the one the core plays in (the control window) listen
    // for themselves; a listener is removed before it goes.
    void addListener(CoreListener& listener) { listeners_.add(listener); }
    void removeListener(CoreListener& listener) { listeners_.remove(listener); }

    // ---- closing: stops the clock, calls `afterClockStopped` (the window takes
    // its closing shape), waits for steps, closes the sound. Once.
    void close(const std::function<void()>& afterClockStopped = {});

    // ---- the clock's steps, on the driving thread. Drivers deliver their
    // timers' ticks through TickDelivery; tests and the navigation call the
    // frame step directly.
    void onFrameTick();
    void onCursorTick();
    // True when cursor ticks can change nothing before the next frame step:
    // the glide is over (or there is no cursor), only counting is left.
    bool glideIdle() const;

private:
    friend class TickDelivery;

    // ---- the timers' rules (clock.cpp), on the timers' threads: whether a
    // frame tick is to be delivered (false: it was counted as missed, or
    // playback stands still), and whether a cursor tick is to be sent (false:
    // it was counted).
    bool frameTimerTick();
    bool cursorTimerTick();
    void startClock();
    // The timers' periods in ms: the frame interval (or fast play's fifth of
    // it) and the glide's sub-step, divided by the rate.
    double framePeriod() const;
    double cursorPeriod() const;
    // The timers again at the rate in force (the rate changed).
    void restartTimersAtRate();
    void stopTimers();

    // ---- section opening (section_opening.cpp)
    void beginSectionOpening(int section);  // the designed name was repareplay2
    void openSection(int index);
    void startClockAndSound();
    bool openSectionAudio();
    void showFirstPicture();
    void setUpControlWindow();

    // ---- the frame step (frame_step.cpp)
    bool recordingEnded();
    void drawRecord(std::int32_t k);
    void presentCurrentFrame();
    // The end of a frame step when `ticks` frame ticks came during it (the step's
    // own included): passes over a record without content for each tick missed
    // and reads the cursor target of the record the next step shows.
    void catchUp(int ticks);
    // Passes over up to `records` records without content from nextFrame on
    // (never the last two), reading the cursor target of the one shown next.
    void passOver(int records);
    // The idle limit's cut that starts at nextFrame, when playing: its records
    // passed over, the sound going on from the frame shown then.
    void cutIdleStretch();
    void workOutIdleCuts();
    // Pauses before a PauseFirst navigation; true when playing is to go on
    // after a KeepPlaying one.
    bool pauseForNavigation(Navigation how);
    void resumeAfterNavigation(bool resume);
    // The track bar's thumb: the last key frame at or before frame t.
    int keyIndexFor(std::int32_t t) const;
    CursorDraw cursorAt(double x, double y) const;
    void readCursorTarget();
    bool showsTime() const;
    std::string playTime(std::int32_t frames) const;
    void show(const rec::Rect& changed);
    void damageAll() { damage_ = rec::Rect{0, 0, frameBuffer_.width, frameBuffer_.height}; }

    // ---- seeking (seeking.cpp)
    // Rebuilds the picture after `frame` (-1: before frame 0) into the back
    // buffer and leaves the stream at the next record; `progress` reports the
    // rebuild's bar.
    bool seekRebuild(std::int32_t frame, bool progress = false);

    void setLoop(bool loop);
    void showMessage(const std::string& text);
    // A record the file cannot hold: say what is wrong and close, never play on
    // from a stream that has lost its place.
    void failOnBadRecording(const std::string& message);
    // A payload's failure message goes to a message box; the frame goes on.
    rec::PictureBuilder::MessageSink payloadMessages();

    // ---- what the core was given
    CorePorts ports_;
    PlayerView& view_;
    CoreListeners listeners_;  // view_ first
    ClockPort& clock_;
    std::shared_ptr<const rec::Recording> recording_;
    CoreOptions coreOptions_;

    // ---- state shared with the timers' threads
    FrameStepGate gate_;
    std::atomic<int> cursorStep_{0};
    std::atomic<int> playing_{0};
    std::atomic<int> inCursorStep_{0};   // a cursor tick is being sent to the driving thread
    std::atomic<bool> fastPlay_{false};  // the check mark of "快速播放"

    // ---- the open section
    int currentSection_ = 0;
    const rec::Section* section_ = nullptr;
    rec::PlayOptions options_;  // the open section's
    MenuChecks menu_;
    rec::StreamHeader streamHeader_;
    bool scaledView_ = false;
    bool hasAudio_ = false;
    std::int32_t nextFrame_ = 0, totalFrames_ = 0;
    // The frame whose readout is in the back buffer (the area under it saved).
    std::int32_t timeDrawnFrame_ = 0;
    static constexpr std::int32_t kNoReadout = -2;  // no frame's readout area is saved

    // ---- the glide (the atomic sub-step count above)
    int cursorStepsPerFrame_ = 1;
    int cursorStepCount_ = 0;
    double cursorFromX_ = 0, cursorFromY_ = 0, cursorToX_ = 0, cursorToY_ = 0;
    bool frameHasMark_ = false;

    // ---- the clock
    std::uint32_t frameTimerId_ = 0, cursorTimerId_ = 0;
    double rate_ = 1;
    double timerRate_ = 1;  // the rate the running timers were made at

    // ---- watching at one's own pace
    std::int64_t idleLimitMs_ = 0;
    // The play range and the idle cuts the frame step and the navigation
    // follow. Its rate is rate_, copied in when it is read; its limit
    // idleLimitMs_, copied in when the cuts are worked out.
    mutable Timeline timeline_;
    std::vector<std::int32_t> markFrames_;  // the open section's click marks, worked out when it opens
    int thumb_ = 0;                         // the track bar's key frame: of the frame shown last
    bool pauseAtMarks_ = false;

    // ---- reading and composing
    std::optional<rec::FrameReader> reader_;  // stands where the next frame step reads
    // The picture alone (no overlays) and the cursor image in force: what the
    // seek cache keeps. Every decoded picture is drawn into both.
    std::optional<rec::PictureBuilder> builder_;
    rec::Image frameBuffer_;
    std::optional<rec::PictureCache> cache_;
    // The cursor position of the record a track-bar jump stands at: the jump
    // passes over it without making it the glide's target.
    std::optional<rec::CursorPosition> jumpedCursor_;
    std::unique_ptr<TrackFile> track_;
    PlayerAudio audio_;
    FrameComposer composer_;
    // What changed in the back buffer since the screen was last composed.
    rec::Rect damage_;

    // ---- the driving thread's guards
    bool paused_ = false;  // the check mark of "暂停"
    bool closing_ = false;
    bool opening_ = false;       // a section is being opened: frame steps wait for it
    bool windowPlaced_ = false;  // the first opening placed the window
    bool rebuilding_ = false;    // a rebuild is under way: a tick delivered meanwhile does nothing
    bool jumpStep_ = false;      // the track bar's jump is about to run its frame step
    int frameStepDepth_ = 0;     // frame steps on this thread's stack (more than 1 inside a message box)
};

}  // namespace player
