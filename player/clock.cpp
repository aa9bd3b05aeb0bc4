// The playback clock's rules: a frame step once per frame interval, a cursor
// step several times per frame. The driver's timers ask frameTimerTick and
// cursorTimerTick on their own threads (through TickDelivery), which touch
// only the atomic state.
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

std::uint32_t PlaybackCore::createFrameTimer(std::int64_t periodMs) {
    return clock_.startFrameTimer(periodMs);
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
        frameTimerId_ = createFrameTimer(interval);
        if (frameTimerId_ == 0) showMessage("设置定时器1失败");
        cursorTimerId_ = clock_.startCursorTimer(interval / cursorStepsPerFrame_);
        if (cursorTimerId_ == 0) showMessage("设置定时器2失败");
    }
    playing_ = 1;
    gate_.open();
}

void PlaybackCore::stopTimers(bool report) {
    playing_ = 0;
    const int frame = clock_.killTimer(frameTimerId_);
    const int cursor = clock_.killTimer(cursorTimerId_);
    frameTimerId_ = cursorTimerId_ = 0;
    const int period = clock_.endPeriod();
    if (!report) return;
    if (frame != 0) showMessage("error1");
    if (cursor != 0) showMessage("error2");
    if (period != 0) showMessage("error3");
}

}  // namespace player
