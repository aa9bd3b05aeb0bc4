#include "app/window_clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "periodic_timer.h"
#include "player/playback_core.h"

using recplatform::TimerTick;

bool WindowClock::beginPeriod() {
    return recplatform::timerDeviceCaps() && recplatform::beginTimerPeriod(1) != recplatform::kTimerCannotDo;
}

int WindowClock::endPeriod() {
    return recplatform::endTimerPeriod(1);
}

std::uint32_t WindowClock::startFrameTimer(std::int64_t periodMs) {
    player::PlaybackCore* core = core_;
    QObject* receiver = receiver_;
    return recplatform::setPeriodicTimer(periodMs, [core, receiver](TimerTick& tick) {
        if (!core->frameTimerTick()) return;
        // A tick of a timer that was replaced or killed meanwhile (fast play
        // on or off, a section switch) is dropped when it arrives.
        QMetaObject::invokeMethod(
            receiver,
            [core, id = tick.id()] {
                if (id == core->frameTimerId) core->onFrameTick();
            },
            Qt::QueuedConnection);
    });
}

std::uint32_t WindowClock::startCursorTimer(std::int64_t periodMs) {
    player::PlaybackCore* core = core_;
    QObject* receiver = receiver_;
    return recplatform::setPeriodicTimer(periodMs, [core, receiver](TimerTick& tick) {
        if (!core->cursorTimerTick()) return;
        core->inCursorStep = 1;
        // Waits until the cursor step has run on the user-interface thread;
        // killing the timer cancels the wait.
        tick.send(
            [receiver](std::function<void()> run) {
                QMetaObject::invokeMethod(receiver, std::move(run), Qt::QueuedConnection);
            },
            [core] { core->onCursorTick(); });
        core->inCursorStep = 0;
    });
}

int WindowClock::killTimer(std::uint32_t id) {
    return recplatform::killTimer(id);
}

void WindowClock::waitBriefly() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
}
