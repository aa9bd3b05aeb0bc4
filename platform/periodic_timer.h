#pragma once
// The player's clock: periodic timers that call a function once per period,
// at the period's boundaries counted from the timer's creation, with 1 ms
// resolution, on a thread that is not the user-interface thread; and the timer
// device's capabilities and timer periods, which the player asks for before it
// creates its timers and whose failures it reports.
//
// Threads. Every timer has a thread of its own. The player's cursor timer waits
// in each tick until the user-interface thread has handled it, which can take
// as long as a whole frame step, while the frame timer must go on ticking on
// time: its ticks during a frame step are what the step counts as missed. On
// one shared thread the frame ticks would queue up behind the cursor's wait and
// come in a burst after it. The player has two timers alive at a time, so a
// thread each costs nothing worth saving.
//
// Schedule (TickSchedule). Tick n is due at creation + n x period, n = 1, 2,
// ..., on std::chrono::steady_clock, and never fires before that. A late tick
// does not move the ones after it, so lateness never adds up. A tick that could
// not fire on time, because the call before it ran past its boundary or the
// thread did not get the processor, fires late, right after the call before,
// so that the number of calls keeps pace with the time that passed; that is
// what counting missed ticks relies on. Only when a timer has fallen more than
// kMaxTimerBacklog behind (a stopped process, a debugger, a wait that lasted
// that long) are the owed ticks dropped, and it goes on at the next boundary.
//
// Killing. killTimer(id) returns when the callback is not running and will not
// be called again, and it does not wait for anything but the end of a callback
// that is running. So that this cannot deadlock when the callback waits for the
// thread that kills the timer, a callback waits for another thread only through
// TimerTick::send, which killTimer cancels. A callback may kill its own timer.
//
// How the player drives its window with two timers (a sketch; the atomics and
// the tests of the fast-play and pause states as its own code has them):
//
//   frame timer: posts frameTick and never waits
//     [w](TimerTick&) {
//         if (w->skipCounter == 0) {
//             if (fast play or w->playing)
//                 QMetaObject::invokeMethod(w, [w] { w->onFrameTick(); },
//                                           Qt::QueuedConnection);
//         } else {
//             add 1 to w->skipCounter when it is above 0 (compare-and-swap)
//         }
//     }
//
//   cursor timer: sends cursorTick and waits until it has been handled
//     [w](TimerTick& tick) {
//         if (!fast play && w->skipCounter == 0) {
//             w->inCursorStep = 1;
//             tick.send([w](std::function<void()> run) {
//                           QMetaObject::invokeMethod(w, std::move(run), Qt::QueuedConnection);
//                       },
//                       [w] { w->onCursorTick(); });
//             w->inCursorStep = 0;
//         } else {
//             ++w->cursorStep;
//         }
//     }
//
// Not Qt::BlockingQueuedConnection for the send: that wait cannot be cancelled,
// and the user-interface thread killing the timer while the callback waits in
// it would wait for the callback for ever. After killTimer has returned no
// cursor step of a cancelled send runs, but a frameTick posted before the kill
// may still be in the window's queue: the window guards its handler (closing
// holds skipCounter at -1).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace recplatform {

// Results of the period and kill calls. The player tells zero from non-zero;
// a refused period is kTimerCannotDo, the value it tests for.
enum : int { kTimerOk = 0, kTimerNoSuchTimer = 1, kTimerCannotDo = 97 };

// Periods, in milliseconds, that the timer device supports.
struct TimerCaps {
    std::uint32_t minPeriodMs = 1;
    std::uint32_t maxPeriodMs = 1'000'000;
};

// The device's capabilities: always {1, 1000000}; empty would mean the device
// cannot be used. Any thread.
std::optional<TimerCaps> timerDeviceCaps();

// Asks for timers of `periodMs` resolution until the matching endTimerPeriod.
// Our timers always have 1 ms resolution, so this only keeps count of the
// requests; kTimerOk, or kTimerCannotDo when `periodMs` is outside the device's
// capabilities. Any thread.
int beginTimerPeriod(std::uint32_t periodMs);

// Ends one beginTimerPeriod(periodMs). kTimerOk, or kTimerCannotDo when no
// such request is open. Any thread.
int endTimerPeriod(std::uint32_t periodMs);

// How many beginTimerPeriod requests are open, of any period. Any thread.
int openTimerPeriods();

// The owed ticks of a timer that has fallen further behind than this are
// dropped (see Schedule above): longer than any step the player's window
// takes, short enough that a process that stood still does not come back to a
// long burst of calls.
inline constexpr std::chrono::milliseconds kMaxTimerBacklog{250};

// When each tick of a periodic timer is due. Arithmetic only: the timer's
// thread hands it the time.
class TickSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // A timer created at `start` whose ticks are `period` apart (period > 0).
    TickSchedule(Clock::time_point start, std::chrono::microseconds period,
                 std::chrono::milliseconds maxBacklog = kMaxTimerBacklog)
        : start_(start), period_(period), maxBacklog_(maxBacklog) {}

    // The number of the next tick: 1 for the first, one more for each tick
    // after it, skipping only dropped ticks.
    std::int64_t next() const { return next_; }

    // When the next tick is due: start + next() x period.
    Clock::time_point due() const { return start_ + period_ * next_; }

    // The next tick has been called and the call returned at `now`: moves on to
    // the tick after it, or, when that one's boundary lies more than the
    // backlog before `now`, to the first boundary after `now`.
    void advance(Clock::time_point now);

private:
    Clock::time_point start_;
    std::chrono::microseconds period_;
    std::chrono::milliseconds maxBacklog_;
    std::int64_t next_ = 1;
};

namespace detail {
struct TimerCore;
}

// What a callback gets on each tick. Valid during the call only; used on the
// timer's thread only.
class TimerTick {
public:
    // The timer's id, as setPeriodicTimer returned it.
    std::uint32_t id() const { return id_; }

    // The tick's number on the timer's schedule (TickSchedule::next): 1 for the
    // first, one more each tick, with a gap only where ticks were dropped.
    std::int64_t number() const { return number_; }

    // True once killTimer has been called for this timer.
    bool killed() const;

    // The blocking send: hands `run` to `post`, which queues it for another
    // thread (the user-interface thread), and waits until that thread has run
    // `handler` through it, or until the timer is killed.
    //
    // True when `handler` ran to its end. False when the timer was killed
    // first, or when `run` was destroyed without having been called (the queue
    // dropped it, for instance because its receiver is gone); `handler` has then
    // not run and never will, except that a kill that comes while it is already
    // running does not wait for it either. A timer that is already killed posts
    // nothing. `run` may be copied; it may be called on any thread, also at
    // once inside `post`.
    bool send(const std::function<void(std::function<void()> run)>& post, std::function<void()> handler);

private:
    friend struct detail::TimerCore;
    TimerTick(detail::TimerCore& core, std::uint32_t id, std::int64_t number) : core_(core), id_(id), number_(number) {}

    detail::TimerCore& core_;
    std::uint32_t id_;
    std::int64_t number_;
};

using TimerCallback = std::function<void(TimerTick&)>;

// Starts a periodic timer: `callback` is called on the timer's own thread at
// every tick until killTimer, the first time `periodMs` after this call (see
// Schedule above). Calls of one timer never overlap. The callback must not
// throw (an exception that leaves it ends the program) and may wait for another
// thread only through TimerTick::send.
//
// The timer's id: never 0, one more than the last (passing over 0 and live
// timers when it wraps after 2^32 - 1), so a killed timer's id does not come
// back for a long time. 0 when `periodMs` is outside the device's
// capabilities, `callback` is empty, or no thread can be started. Any thread.
std::uint32_t setPeriodicTimer(std::int64_t periodMs, TimerCallback callback);
// The same for a period in microseconds (a player playing faster or slower
// divides its periods), from 1 ms to the device's longest.
std::uint32_t setPeriodicTimer(std::chrono::microseconds period, TimerCallback callback);

// Stops a timer. When it returns, the timer's callback is not running and will
// not be called again, and a send of the callback waiting for another thread
// has been cancelled (see TimerTick::send); it waits for nothing but the end of
// a call that is under way. Called from the timer's own callback it only marks
// the timer killed and returns at once; the call under way is the last.
//
// kTimerOk, or kTimerNoSuchTimer when `id` is 0, unknown or already killed.
// Any thread; two callbacks must not kill each other's timers, since each would
// wait for the other to return.
int killTimer(std::uint32_t id);

// Timers created and not yet killed. Any thread.
int liveTimerCount();

}  // namespace recplatform
