// The playback clock: the frame timer posts a frame step once per frame
// interval, the cursor timer sends a cursor step several times per frame and
// waits until it has been handled. The callbacks run on the timers' threads:
// they draw nothing and touch only the atomic fields.
#include <QMetaObject>
#include <utility>

#include "app/play_form.h"
#include "periodic_timer.h"

using recplatform::TimerTick;

std::uint32_t TPlayForm::createFrameTimer(std::int64_t periodMs) {
    frameTimerPeriod = periodMs;
    return recplatform::setPeriodicTimer(periodMs, [this](TimerTick& tick) {
        int s = skipCounter.load();
        if (s == 0) {
            // A tick of a timer that was replaced or killed meanwhile (fast play
            // on or off, a section switch) is dropped when it arrives.
            if (fastPlay || playing == 1)
                QMetaObject::invokeMethod(
                    this, [this, id = tick.id()] { if (id == frameTimerId) onFrameTick(); }, Qt::QueuedConnection);
            return;
        }
        // A tick during a frame step is counted as missed; the step may skip
        // that many frames without content.
        while (s > 0 && !skipCounter.compare_exchange_weak(s, s + 1)) {
        }
    });
}

void TPlayForm::startClock() {
    const std::int32_t interval = streamHeader.frameInterval;
    // Never two clocks: timers of an opening before this one are stopped.
    if (frameTimerId) recplatform::killTimer(std::exchange(frameTimerId, 0));
    if (cursorTimerId) recplatform::killTimer(std::exchange(cursorTimerId, 0));
    if (!recplatform::timerDeviceCaps() || recplatform::beginTimerPeriod(1) == recplatform::kTimerCannotDo) {
        showMessage(QStringLiteral("设置定时器失败"));
    } else {
        cursorStepsPerFrame = std::max(interval / 40, 1);
        cursorStepCount = cursorStepsPerFrame;
        frameTimerId = createFrameTimer(interval);
        if (frameTimerId == 0) showMessage(QStringLiteral("设置定时器1失败"));
        cursorTimerId = recplatform::setPeriodicTimer(interval / cursorStepsPerFrame, [this](TimerTick& tick) {
            if (!fastPlay && skipCounter == 0) {
                inCursorStep = 1;
                // Waits until the cursor step has run on the user-interface
                // thread; killing the timer cancels the wait.
                tick.send([this](std::function<void()> run) {
                              QMetaObject::invokeMethod(this, std::move(run), Qt::QueuedConnection);
                          },
                          [this] { onCursorTick(); });
                inCursorStep = 0;
            } else {
                ++cursorStep;
            }
        });
        if (cursorTimerId == 0) showMessage(QStringLiteral("设置定时器2失败"));
    }
    playing = 1;
    skipCounter = 0;
}
