/*
 * Each timer callback hands its tick to the TickDelivery along with a function that carries the
 * resulting step to the receiver's event loop. setTicks must come before either start call, since
 * the callbacks keep the pointer as it was then.
 */
#include "app/window_clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <cmath>

#include "platform/periodic_timer.h"
#include "player/tick_delivery.h"

namespace app {

using recplatform::TimerTick;

bool WindowClock::beginPeriod() {
    return recplatform::timerDeviceCaps() && recplatform::beginTimerPeriod(1) != recplatform::kTimerCannotDo;
}

// The 1 must match the one in beginPeriod.
int WindowClock::endPeriod() {
    return recplatform::endTimerPeriod(1);
}

namespace {

// Rounds to the nearest microsecond, keeping fractional periods: 33.3667 ms becomes 33367.
std::chrono::microseconds micros(double periodMs) {
    return std::chrono::microseconds(std::llround(periodMs * 1000));
}

}  // namespace

std::uint32_t WindowClock::startFrameTimer(double periodMs) {
    player::TickDelivery* ticks = ticks_;
    QObject* receiver = receiver_;
    return recplatform::setPeriodicTimer(micros(periodMs), [ticks, receiver](TimerTick& tick) {
        ticks->frameTick(tick.id(), [receiver](std::function<void()> step) {
            QMetaObject::invokeMethod(receiver, std::move(step), Qt::QueuedConnection);
        });
    });
}

std::uint32_t WindowClock::startCursorTimer(double periodMs) {
    player::TickDelivery* ticks = ticks_;
    QObject* receiver = receiver_;
    return recplatform::setPeriodicTimer(micros(periodMs), [ticks, receiver](TimerTick& tick) {
        // Waits until the cursor step has run on the user-interface thread;
        // killing the timer cancels the wait.
        ticks->cursorTick([&tick, receiver](std::function<void()> step) {
            // `tick` is held by reference, so this function must not outlive the timer callback.
            tick.send(
                [receiver](std::function<void()> run) {
                    QMetaObject::invokeMethod(receiver, std::move(run), Qt::QueuedConnection);
                },
                std::move(step));
        });
    });
}

int WindowClock::killTimer(std::uint32_t id) {
    return recplatform::killTimer(id);
}

void WindowClock::waitBriefly() {
    // Lets queued steps run while the caller waits on this thread; the sleep keeps a wait loop
    // from spinning when no events are pending.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
}

}  // namespace app
