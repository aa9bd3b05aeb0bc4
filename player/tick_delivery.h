#pragma once
// The one way a driver hands its timers' ticks to the playback core, with the
// same rules for the window's real timers (each on its own thread), the
// virtual clock and the page (on the driving thread): the timer's thread asks
// the core's atomic rules whether the tick goes through (a frame tick during a
// step counts as missed, fast play lets frame ticks through and holds the
// glide), then the step runs on the driving thread. A cursor tick waits there
// for its step and the core knows meanwhile that one is under way, so closing
// waits for it.
#include <cstdint>
#include <functional>

namespace player {

class PlaybackCore;

class TickDelivery {
public:
    explicit TickDelivery(PlaybackCore& core) : core_(core) {}

    // Hands a step to the driving thread: at once, or queued.
    using Post = std::function<void(std::function<void()> step)>;
    // Runs a step on the driving thread and returns once it has run, or once
    // the wait was cancelled (the timer killed).
    using Send = std::function<void(std::function<void()> step)>;

    // Timer thread: frame timer `timerId` ticked. A step that runs when the
    // timer is no longer the frame timer (fast play switched, a section
    // changed, closing) does nothing.
    void frameTick(std::uint32_t timerId, const Post& post);
    // Timer thread: the cursor timer ticked.
    void cursorTick(const Send& send);

    // The driving thread's own timers (the virtual clock, the page): the tick
    // of timer `timerId`, a frame or a cursor tick, delivered at once.
    void deliverNow(std::uint32_t timerId, bool frameTimer);

private:
    PlaybackCore& core_;
};

}  // namespace player
