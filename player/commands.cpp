// The commands of the popup menu, the keys and the control window's transport
// buttons.
#include <algorithm>
#include <optional>
#include <string>

#include "player/pace_options.h"
#include "player/playback_core.h"

namespace player {

void PlaybackCore::toggleShowTime() {
    menu_.showTime = !menu_.showTime;
    listeners_.transportChanged();
}

void PlaybackCore::toggleFullScreen() {
    menu_.fullScreen = !menu_.fullScreen;
    listeners_.transportChanged();
}

void PlaybackCore::toggleAutoScale() {
    menu_.autoScale = !menu_.autoScale;
    // Off, the picture shows 1:1 at once; on, the window decides from its size.
    if (!menu_.autoScale) scaledView_ = false;
    listeners_.transportChanged();
}

// Loop and exit at end set each other to the opposite state; only the loop
// item decides what happens at the end.
void PlaybackCore::setLoop(bool loop) {
    menu_.loop = loop;
    menu_.exitAtEnd = !loop;
    listeners_.transportChanged();
}

void PlaybackCore::toggleLoop() {
    setLoop(!menu_.loop);
}
void PlaybackCore::toggleExitAtEnd() {
    setLoop(menu_.exitAtEnd);
}

void PlaybackCore::restart() {
    jumpToKeyFrame(0);
}

void PlaybackCore::quit() {
    if (!closing_) view_.requestClose();
}

void PlaybackCore::togglePause() {
    setPaused(playing_ == 1);
}

void PlaybackCore::setPaused(bool paused) {
    if (fastPlay_ || nextFrame_ > totalFrames_ || paused == (playing_ != 1)) return;
    if (paused) {
        playing_ = 0;
        paused_ = true;
        listeners_.transportChanged();
        if (hasAudio_) audio_.stopAudio();
        // A player without a popup menu offers the control window to resume.
        if (options_.controlWindowOnPause) view_.offerControlWindow();
    } else {
        // A rate chosen while paused takes effect now.
        if (timerRate_ != rate_) restartTimersAtRate();
        if (hasAudio_) audio_.playAudioFrom(streamHeader_.frameInterval, nextFrame_);
        paused_ = false;
        listeners_.transportChanged();
        playing_ = 1;
    }
}

void PlaybackCore::toggleFastPlay() {
    const std::int32_t interval = streamHeader_.frameInterval;
    const bool start = !fastPlay_;
    fastPlay_ = start;
    if (!start && timerRate_ != rate_) {
        restartTimersAtRate();  // a rate chosen during fast play takes effect now
    } else {
        clock_.killTimer(frameTimerId_);
        frameTimerId_ = clock_.startFrameTimer(framePeriod());
    }
    if (start) {
        if (hasAudio_) audio_.stopAudio();
    } else if (hasAudio_) {
        audio_.resyncAudio(interval, nextFrame_);
    }
    listeners_.transportChanged();
}

void PlaybackCore::setRate(double rate) {
    rate = std::clamp(rate, kMinRate, kMaxRate);
    if (rate == rate_) return;
    rate_ = rate;
    audio_.setTempo(rate);
    if (playing_ == 1 && !fastPlay_ && !paused_) {
        restartTimersAtRate();
        if (hasAudio_) audio_.resyncAudio(streamHeader_.frameInterval, nextFrame_);
    }
    listeners_.transportChanged();
}

void PlaybackCore::stepRate(int direction) {
    setRate(nextRateStep(rate_, direction));
}

void PlaybackCore::setIdleLimit(std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    if (ms == idleLimitMs_) return;
    idleLimitMs_ = ms;
    workOutIdleCuts();
    listeners_.transportChanged();
}

void PlaybackCore::setPauseAtMarks(bool pause) {
    pauseAtMarks_ = pause;
    listeners_.transportChanged();
}

}  // namespace player
