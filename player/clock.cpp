// The playback clock's rules: a frame step once per frame interval, a cursor
// step several times per frame. The driver's timers ask frameTimerTick and
// cursorTimerTick on their own threads (through TickDelivery), which touch
// only the atomic state.
#include <algorithm>
#include <utility>

#include "player/playback_core.h"

namespace player {

bool PlaybackCore::frameTimerTick() {
    // A tick during a frame step is counted as missed; the step may skip that
    // many frames without content.
    if (!gate_.letTickThrough()) return false;
    return fastPlay_ || playing_ == 1;
}

bool PlaybackCore::cursorTimerTick() {
    if (!fastPlay_ && gate_.idle()) return true;
    ++cursorStep_;
    return false;
}

double PlaybackCore::framePeriod() const {
    const std::int32_t interval = streamHeader_.frameInterval;
    if (fastPlay_) return std::max(interval / 5, 1);
    // A frame lasts what the timeline's played time gives it.
    return timeline().framePeriod(currentSection_);
}

double PlaybackCore::cursorPeriod() const {
    return std::max(streamHeader_.frameInterval / cursorStepsPerFrame_ / rate_, 1.0);
}

void PlaybackCore::restartTimersAtRate() {
    timerRate_ = rate_;
    if (frameTimerId_ == 0 && cursorTimerId_ == 0) return;  // the clock never started
    clock_.killTimer(std::exchange(frameTimerId_, 0));
    clock_.killTimer(std::exchange(cursorTimerId_, 0));
    frameTimerId_ = clock_.startFrameTimer(framePeriod());
    cursorTimerId_ = clock_.startCursorTimer(cursorPeriod());
}

void PlaybackCore::startClock() {
    const std::int32_t interval = streamHeader_.frameInterval;
    // Never two clocks: timers of an opening before this one are stopped.
    if (frameTimerId_) clock_.killTimer(std::exchange(frameTimerId_, 0));
    if (cursorTimerId_) clock_.killTimer(std::exchange(cursorTimerId_, 0));
    if (!clock_.beginPeriod()) {
        showMessage("设置定时器失败");
    } else {
        cursorStepsPerFrame_ = std::max(interval / 40, 1);
        cursorStepCount_ = cursorStepsPerFrame_;
        frameTimerId_ = clock_.startFrameTimer(framePeriod());
        if (frameTimerId_ == 0) showMessage("设置定时器1失败");
        cursorTimerId_ = clock_.startCursorTimer(cursorPeriod());
        if (cursorTimerId_ == 0) showMessage("设置定时器2失败");
    }
    timerRate_ = rate_;
    playing_ = 1;
    gate_.open();
}

void PlaybackCore::stopTimers() {
    playing_ = 0;
    clock_.killTimer(frameTimerId_);
    clock_.killTimer(cursorTimerId_);
    frameTimerId_ = cursorTimerId_ = 0;
    clock_.endPeriod();
}

}  // namespace player
