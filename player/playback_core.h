#pragma once
// The playback core: the open player file and section, the frame reader, the
// picture builder, the seek cache, the back buffer and the composition of the
// screen, the clock's rules (frame step, catching up, cursor glide, play range,
// section ends), seeking, the section switch and the sound commands. It has no
// timers and no window: it advances when told (a tick, a command, a seek, a
// step) and reports through PlayerView. The window drives it with real timers,
// the virtual clock with virtual ones.
//
// Threads. Everything runs on one driving thread (the user-interface thread)
// except frameTimerTick and cursorTimerTick, which the timers' threads call;
// they only read and count the atomic fields below.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frame_reader.h"
#include "mapped_file.h"
#include "picture_builder.h"
#include "picture_cache.h"
#include "player/clock_port.h"
#include "player/frame_composer.h"
#include "player/player_audio.h"
#include "player/player_view.h"
#include "player/sound_track.h"
#include "section.h"

namespace player {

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

// The check marks of the popup menu (the recording's options as the viewer
// changed them).
struct MenuChecks {
    bool fullScreen = false;  // "全屏"
    bool showTime = false;    // "显示时间"
    bool autoScale = false;   // "自动缩放"
    bool loop = false;        // "循环播放": decides what happens at the end
    bool exitAtEnd = false;   // "播完退出"
};

class PlaybackCore {
public:
    explicit PlaybackCore(CorePorts ports, std::string commandLine = {});
    ~PlaybackCore();
    PlaybackCore(const PlaybackCore&) = delete;
    PlaybackCore& operator=(const PlaybackCore&) = delete;

    // ---- the file and its sections
    // Maps the player file and locates its sections; false after showing what is
    // wrong ("failed1", or the library's line).
    bool openFile(const std::string& path);
    // The first section's window options, applied once.
    void repareplay1(int section);
    // Opens a section, then starts its clock and sound.
    void repareplay2(int section);
    // Switches to another section of a multi-section player.
    void playdjexei(int section);
    // Captions of the sections (UTF-8), for the section menus.
    std::string sectionCaption(int section) const;

    // ---- the clock
    void startClock();
    // Timer threads: whether a frame tick is to be delivered (false: it was
    // counted as missed, or playback stands still), and whether a cursor tick is
    // to be sent (false: it was counted).
    bool frameTimerTick();
    bool cursorTimerTick();
    // Driving thread: the frame step and the cursor step.
    void onFrameTick();
    void onCursorTick();
    // True when cursor ticks can change nothing before the next frame step:
    // the glide is over (or there is no cursor), only counting is left.
    bool glideIdle() const { return !streamHeader.hasCursor() || (!frameHasMark && cursorStep >= cursorStepCount); }
    // Sets up the frame timer (at the normal period or a fifth of it) again.
    std::uint32_t createFrameTimer(std::int64_t periodMs);
    // The end of a frame step when `missedTicks` frame ticks came during it:
    // passes over up to missedTicks - 1 records without content and reads the
    // cursor target of the record the next step shows.
    void catchUp(int missedTicks);

    // ---- seeking
    // Rebuilds the picture after `frame` (-1: before frame 0) into the back
    // buffer and leaves the stream at the next record; `progress` reports the
    // rebuild's bar.
    bool seekRebuild(std::int32_t frame, bool progress = false);
    // Frame t on screen through the ordinary frame step; nextFrame is t + 1.
    void showFrameAt(std::int32_t t);
    // The track bar's jump: the stream to key frame `position` and one frame
    // step there. False when the jump was not made.
    bool jumpToKeyFrame(int position);
    // One frame on while paused ("后一帧"); never past the end or the play range's.
    void stepForward();

    // ---- commands of the menus and the control window
    void togglePause();      // "暂停"
    void toggleFastPlay();   // "快速播放"
    void toggleLoop();       // "循环播放"
    void toggleExitAtEnd();  // "播完退出"
    void toggleShowTime();   // "显示时间"
    void restart();          // "重新播放": to key frame 0
    bool paused() const { return paused_; }
    bool pauseEnabled() const { return !fastPlay; }
    bool fastPlayEnabled() const { return !paused_; }
    MenuChecks menu;

    // ---- the view's layout
    // Holds frame steps off while the picture box changes (waits for a step under
    // way first); release lets them run again.
    void holdFrameSteps();
    void releaseFrameSteps();
    // False when a frame step still runs (suspended on this thread, or for more
    // than 5 s).
    bool waitUntilNoFrameStep();
    void setScaledView(bool scaled) { scaledView = scaled; }

    // ---- closing: stops the clock, calls `afterClockStopped` (the window takes
    // its closing shape), waits for steps, closes the sound. Once.
    void close(const std::function<void()>& afterClockStopped = {});
    bool isClosing() const { return closing_; }

    // ---- for drivers that play a section once (the virtual clock, export)
    // At the end of the section (or the play range) the clock stops and the view
    // hears sectionEnded, instead of looping, switching or closing.
    void setStopAtEnd(bool stop) { stopAtEnd_ = stop; }
    void setOverlays(const Overlays& overlays) { overlays_ = overlays; }
    // Frames [first, end) of the next section opened, as the play-range option does.
    void setPlayRange(std::int32_t first, std::int32_t end);

    // ---- what the views read
    rec::Image& frameBuffer() { return frameBuffer_; }
    const rec::Image& screen() const { return composer_.screen(); }
    const rec::PictureBuilder* builder() const { return builder_ ? &*builder_ : nullptr; }
    const rec::PictureCache* seekCache() const { return cache_ ? &*cache_ : nullptr; }
    const rec::Section& section() const { return section_; }
    const FrameComposer& composer() const { return composer_; }
    bool hasSection() const { return reader_.has_value(); }
    const PlayerAudio& sound() const { return audio; }
    // The key-frame index the thumb stands on when frame t is shown next.
    int keyIndexFor(std::int32_t t) const;

    // ---- state shared with the timer threads
    std::atomic<int> skipCounter{0};  // -2 track-bar seek, -1 suspended, 0 idle, n >= 1 step + missed ticks
    std::atomic<int> cursorStep{0};
    std::atomic<int> playing{0};
    std::atomic<int> inCursorStep{0};
    std::atomic<bool> fastPlay{false};  // the check mark of "快速播放", read by the timers

    // ---- state of the driving thread
    bool multiSection = false;
    int sectionCount = 0;
    int currentSection = 0;
    rec::PlaySettings playSettings;  // the open section's, as the commands changed them
    rec::StreamHeader streamHeader;
    std::int32_t imageWidth = 0, imageHeight = 0;
    bool scaledView = false;
    bool hasAudio = false;
    bool playRangeActive = false;
    std::int32_t playRangeStart = 0, playRangeEnd = 0;
    std::int32_t nextFrame = 0, totalFrames = 0;
    std::int32_t timeDrawnFrame = 0;
    static constexpr std::int32_t kNoReadout = -2;  // no frame's readout area is saved
    int cursorStepsPerFrame = 1;
    int cursorStepCount = 0;
    double cursorFromX = 0, cursorFromY = 0, cursorToX = 0, cursorToY = 0;
    bool frameHasMark = false;
    std::size_t markIndex = 0;
    std::uint32_t frameTimerId = 0, cursorTimerId = 0;
    std::int64_t frameTimerPeriod = 0;  // ms, of the frame timer last created
    PlayerAudio audio;

private:
    // Section opening pieces.
    void openSection(int index);
    void startClockAndSound();
    bool openSectionAudio();
    void readPlayRange();
    void showFirstPicture();
    void setUpControlWindow();

    // Frame step pieces.
    bool recordingEnded();
    void drawRecord(std::int32_t k);
    void presentCurrentFrame();
    CursorDraw cursorAt(double x, double y) const;
    void readCursorTarget();
    bool showsTime() const;
    void show(const Rect& changed);
    void damageAll() { damage_ = Rect{0, 0, frameBuffer_.width, frameBuffer_.height}; }

    void setLoop(bool loop);
    void showMessage(const std::string& text);
    // A record the file cannot hold: say what is wrong and close, never play on
    // from a stream that has lost its place.
    void failOnBadRecording(const std::string& message);
    // A payload's failure message goes to a message box; the frame goes on.
    rec::PictureBuilder::MessageSink payloadMessages();
    std::string playTime(std::int32_t frames) const;
    void stopTimers(bool report);

    CorePorts ports_;
    PlayerView& view_;
    ClockPort& clock_;
    std::string commandLine_;
    std::string windowTitle_;  // the open section's, converted once: the frame step writes it every frame
    rec::MappedFile file_;
    rec::PlayerLayout layout_;
    rec::Section section_;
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
    FrameComposer composer_;
    // What changed in the back buffer since the screen was last composed.
    Rect damage_;
    Overlays overlays_;
    std::optional<std::pair<std::int32_t, std::int32_t>> requestedRange_;
    bool paused_ = false;  // the check mark of "暂停"
    bool stopAtEnd_ = false;
    bool closing_ = false;
    bool opening_ = false;       // a section is being opened: frame steps wait for it
    bool windowPlaced_ = false;  // the first opening placed the window
    bool rebuilding_ = false;    // a rebuild is under way: a tick delivered meanwhile does nothing
    bool jumpStep_ = false;      // the track bar's jump is about to run its frame step
    int frameStepDepth_ = 0;     // frame steps on this thread's stack (more than 1 inside a message box)
};

}  // namespace player
