#pragma once
// The periodic timers the core's clock runs on, as the driver gives them: real
// timers in the window (platform/periodic_timer), virtual ones in the virtual
// clock. The core decides periods and reads results; the driver delivers the
// ticks, asking the core on the timer's thread whether to (frameTimerTick,
// cursorTimerTick) and then calling onFrameTick or onCursorTick on the thread
// that drives the core.
#include <cstdint>

namespace player {

class ClockPort {
public:
    virtual ~ClockPort() = default;

    // The timer device's capabilities and the 1 ms period: false when either fails.
    virtual bool beginPeriod() = 0;
    // Ends the 1 ms period; 0, or non-zero when it fails.
    virtual int endPeriod() = 0;
    // Timers ticking every `periodMs` from now (a fraction of a millisecond
    // where a playback rate divides the period: tick n falls at n x periodMs,
    // rounded, never drifting); 0 when one cannot be made.
    virtual std::uint32_t startFrameTimer(double periodMs) = 0;
    virtual std::uint32_t startCursorTimer(double periodMs) = 0;
    // 0, or non-zero when `id` is no live timer. After it returns no tick of
    // the timer is delivered any more.
    virtual int killTimer(std::uint32_t id) = 0;
    // A wait of the driving thread lets its other work run for a moment (the
    // window's events); a virtual clock has none.
    virtual void waitBriefly() {}
};

}  // namespace player
