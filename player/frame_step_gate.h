#pragma once
// The one guard between frame steps and the operations that must not overlap
// one (skipCounter): a frame step holds it while it runs and counts there the
// frame ticks it misses; layout changes and closing hold steps off; the track
// bar's jump holds it for its own step. The timers' threads read and count it;
// everything else happens on the driving thread. No lock: one atomic integer,
// whose values keep their meaning as named here.
#include <atomic>

#include "player/playback_state.h"

namespace player {

class FrameStepGate {
public:
    StepGate state() const {
        const int v = value_.load();
        return v == kIdle   ? StepGate::Idle
               : v == kHeld ? StepGate::Held
               : v == kJump ? StepGate::TrackBarJump
                            : StepGate::Stepping;
    }
    bool idle() const { return value_.load() == kIdle; }

    // Timer thread: true when no step runs and nothing holds steps off; a tick
    // that comes while a step runs is counted as missed.
    bool letTickThrough() {
        if (idle()) return true;
        countMissed();
        return false;
    }

    // Driving thread.
    void beginStep() { value_ = kStepping; }
    // A tick that was posted before a step now suspended under its message box
    // counts as missed, as the ticks during the step do.
    void countMissed() {
        int v = value_.load();
        while (v >= kStepping && !value_.compare_exchange_weak(v, v + 1)) {
        }
    }
    // The ticks of the running step: 1 for the step, one more for each missed.
    int ticksOfStep() const { return std::max(value_.load(), 0); }
    // Ends a step (not a hold or a jump, which end themselves).
    void endStep() {
        int v = value_.load();
        while (v >= kStepping && !value_.compare_exchange_weak(v, kIdle)) {
        }
    }
    void hold() { value_ = kHeld; }
    void beginJump() { value_ = kJump; }
    void open() { value_ = kIdle; }

private:
    static constexpr int kJump = -2, kHeld = -1, kIdle = 0, kStepping = 1;
    std::atomic<int> value_{kIdle};
};

}  // namespace player
