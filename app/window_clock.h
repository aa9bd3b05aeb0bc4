#pragma once
// The core's clock on real timers (platform/periodic_timer): the frame timer
// posts the frame step to the window's thread and never waits; the cursor timer
// sends the cursor step and waits until it has run (a send that killing the
// timer cancels). The ticks reach the core through its TickDelivery.
#include <QObject>

#include "player/clock_port.h"

namespace player {
class TickDelivery;
}

namespace app {

class WindowClock : public player::ClockPort {
public:
    // Ticks are delivered on `receiver`'s thread; dropped once it is gone.
    explicit WindowClock(QObject* receiver) : receiver_(receiver) {}
    void setTicks(player::TickDelivery* ticks) { ticks_ = ticks; }

    bool beginPeriod() override;
    int endPeriod() override;
    std::uint32_t startFrameTimer(double periodMs) override;
    std::uint32_t startCursorTimer(double periodMs) override;
    int killTimer(std::uint32_t id) override;
    void waitBriefly() override;

private:
    QObject* receiver_;
    player::TickDelivery* ticks_ = nullptr;
};

}  // namespace app
