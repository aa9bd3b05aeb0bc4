// The playback clock's rules: a frame step once per frame interval, a cursor
// step several times per frame. The driver's timers ask frameTimerTick and
// cursorTimerTick on their own threads, which touch only the atomic fields.
#include <utility>

#include "player/playback_core.h"

namespace player {

bool PlaybackCore::frameTimerTick() {
    int s = skipCounter.load();
    if (s == 0) return fastPlay || playing == 1;
    // A tick during a frame step is counted as missed; the step may skip that
    // many frames without content.
    while (s > 0 && !skipCounter.compare_exchange_weak(s, s + 1)) {
    }
    return false;
}

bool PlaybackCore::cursorTimerTick() {
    if (!fastPlay && skipCounter == 0) return true;
    ++cursorStep;
    return false;
}

std::uint32_t PlaybackCore::createFrameTimer(std::int64_t periodMs) {
    frameTimerPeriod = periodMs;
    return clock_.startFrameTimer(periodMs);
}

void PlaybackCore::startClock() {
    const std::int32_t interval = streamHeader.frameInterval;
    // Never two clocks: timers of an opening before this one are stopped.
    if (frameTimerId) clock_.killTimer(std::exchange(frameTimerId, 0));
    if (cursorTimerId) clock_.killTimer(std::exchange(cursorTimerId, 0));
    if (!clock_.beginPeriod()) {
        showMessage("设置定时器失败");
    } else {
        cursorStepsPerFrame = std::max(interval / 40, 1);
        cursorStepCount = cursorStepsPerFrame;
        frameTimerId = createFrameTimer(interval);
        if (frameTimerId == 0) showMessage("设置定时器1失败");
        cursorTimerId = clock_.startCursorTimer(interval / cursorStepsPerFrame);
        if (cursorTimerId == 0) showMessage("设置定时器2失败");
    }
    playing = 1;
    skipCounter = 0;
}

}  // namespace player
