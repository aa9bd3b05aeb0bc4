// The core's life: the recording it was given, the first section's window
// options, the waits that keep layout changes and closing apart from frame
// steps, the snapshot the views read, and closing.
#include <algorithm>
#include <chrono>

#include "player/pace_options.h"
#include "player/playback_core.h"

namespace player {
namespace {

// The command line the player keeps: at most 1023 characters, as its fixed
// buffer held; the play-range option needs far fewer.
constexpr std::size_t kCommandLineMax = 1023;

// Waits for a step of the driving thread never last longer than this; a step
// that does is given up on rather than hanging the window.
constexpr std::chrono::milliseconds kMaxWait{5000};

CoreOptions kept(CoreOptions o) {
    if (o.commandLine.size() > kCommandLineMax) o.commandLine.resize(kCommandLineMax);
    o.rate = std::clamp(o.rate, kMinRate, kMaxRate);
    o.idleLimitMs = std::max<std::int64_t>(o.idleLimitMs, 0);
    return o;
}

}  // namespace

PlaybackCore::PlaybackCore(CorePorts ports, std::shared_ptr<const rec::Recording> recording, CoreOptions options)
    : ports_(std::move(ports)),
      view_(*ports_.view),
      clock_(*ports_.clock),
      recording_(std::move(recording)),
      coreOptions_(kept(std::move(options))),
      rate_(coreOptions_.rate),
      timerRate_(coreOptions_.rate),
      idleLimitMs_(coreOptions_.idleLimitMs),
      pauseAtMarks_(coreOptions_.pauseAtMarks),
      audio_(ports_.makeDevice),
      composer_(*ports_.drawer) {
    listeners_.add(view_);
    audio_.setTempo(rate_);
    timeline_ = Timeline(Timeline::shapesOf(*recording_),
                         coreOptions_.playRange ? coreOptions_.playRange
                                                : playerRange(*recording_, std::nullopt, coreOptions_.commandLine),
                         rate_, idleLimitMs_);
}

PlaybackCore::~PlaybackCore() {
    // A core destroyed without closing (tests) still stops its timers before
    // their ticks could reach it.
    if (frameTimerId_) clock_.killTimer(frameTimerId_);
    if (cursorTimerId_) clock_.killTimer(cursorTimerId_);
}

void PlaybackCore::showMessage(const std::string& text) {
    view_.showMessage(text);
}

rec::PictureBuilder::MessageSink PlaybackCore::payloadMessages() {
    return [this](std::int32_t, const std::string& message) { showMessage(message); };
}

void PlaybackCore::failOnBadRecording(const std::string& message) {
    showMessage(message);
    view_.requestClose();
}

void PlaybackCore::prepareWindow() {
    const rec::PlayOptions& o = recording_->section(0).options;
    menu_.fullScreen = o.fullScreen;
    menu_.showTime = o.showTime;
    menu_.autoScale = o.autoScale;
    menu_.loop = o.loop;
    menu_.exitAtEnd = o.exitAtEnd;
    view_.applyWindowOptions(o);
}

void PlaybackCore::start(int section) {
    if (section < 0 || section >= recording_->sectionCount() || closing_) return;
    currentSection_ = section;
    if (recording_->multiSection()) listeners_.sectionCounter(section + 1, recording_->sectionCount());
    beginSectionOpening(section);
}

PlaybackState PlaybackCore::state() const {
    PlaybackState s;
    s.section = currentSection_;
    s.sectionCount = recording_->sectionCount();
    s.multiSection = recording_->multiSection();
    s.hasSection = reader_.has_value();
    s.width = streamHeader_.frameWidth;
    s.height = streamHeader_.frameHeight;
    s.frameCount = totalFrames_;
    s.frameInterval = streamHeader_.frameInterval;
    s.nextFrame = nextFrame_;
    s.keyFrameCount = static_cast<int>(keyFrames().size());
    s.keyFrame = thumb_;
    s.hasAudio = hasAudio_;
    s.playing = playing_ == 1;
    s.paused = paused_;
    s.fast = fastPlay_;
    s.pauseEnabled = !fastPlay_;
    s.fastPlayEnabled = !paused_;
    s.menu = menu_;
    s.rate = rate_;
    s.idleLimitMs = idleLimitMs_;
    s.pauseAtMarks = pauseAtMarks_;
    s.scaledView = scaledView_;
    s.gate = gate_.state();
    s.cursorTickUnderWay = inCursorStep_ != 0;
    s.closing = closing_;
    s.rangeActive = timeline_.ranged(currentSection_);
    s.rangeStart = s.rangeActive ? timeline_.firstFrame(currentSection_) : 0;
    s.rangeEnd = s.rangeActive ? timeline_.endFrame(currentSection_) : 0;
    s.glide = Glide{cursorFromX_, cursorFromY_,     cursorToX_,           cursorToY_,
                    cursorStep_,  cursorStepCount_, cursorStepsPerFrame_, frameHasMark_};
    return s;
}

std::span<const rec::KeyFrame> PlaybackCore::keyFrames() const {
    if (!section_) return {};
    return section_->keyFrames;
}

bool PlaybackCore::waitUntilNoFrameStep() {
    const auto start = std::chrono::steady_clock::now();
    while (!gate_.idle()) {
        // A frame step suspended on this very thread (under a message box it
        // opened) cannot finish while we wait for it.
        if (frameStepDepth_ > 0 || std::chrono::steady_clock::now() - start > kMaxWait) return false;
        clock_.waitBriefly();
    }
    return true;
}

void PlaybackCore::holdFrameSteps() {
    waitUntilNoFrameStep();
    gate_.hold();
}

void PlaybackCore::releaseFrameSteps() {
    gate_.open();
}

void PlaybackCore::close(const std::function<void()>& afterClockStopped) {
    // Closing runs once; a request or a frame tick that arrives meanwhile does nothing.
    if (closing_) return;
    closing_ = true;
    if (playing_ == 1 || paused_) {
        playing_ = 0;
        if (clock_.killTimer(frameTimerId_) != 0) showMessage("error1");
        if (clock_.killTimer(cursorTimerId_) != 0) showMessage("error2");
        frameTimerId_ = cursorTimerId_ = 0;
        if (clock_.endPeriod() != 0) showMessage("error3");
    }
    if (afterClockStopped) afterClockStopped();
    waitUntilNoFrameStep();
    // The cursor timer is killed, which cancels a send still waiting for us;
    // this only lets a cursor step that is under way on this thread end.
    const auto start = std::chrono::steady_clock::now();
    while (inCursorStep_ != 0 && std::chrono::steady_clock::now() - start < kMaxWait) clock_.waitBriefly();
    gate_.hold();
    if (hasAudio_) audio_.closeAudio(true);
}

}  // namespace player
