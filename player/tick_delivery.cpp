/*
 * Asks the core on the calling thread whether a tick may pass, then runs its step through the
 * driver's callback.
 */
#include "player/tick_delivery.h"

#include "player/playback_core.h"

namespace player {

void TickDelivery::frameTick(std::uint32_t timerId, const Post& post) {
    if (!core_.frameTimerTick()) return;
    // The queued step captures the core, not this object, so the core must outlive it.
    PlaybackCore* core = &core_;
    post([core, timerId] {
        if (timerId == core->frameTimerId_) core->onFrameTick();
    });
}

void TickDelivery::cursorTick(const Send& send) {
    if (!core_.cursorTimerTick()) return;
    core_.inCursorStep_ = 1;
    PlaybackCore* core = &core_;
    send([core] { core->onCursorTick(); });
    core_.inCursorStep_ = 0;
}

void TickDelivery::deliverNow(std::uint32_t timerId, bool frameTimer) {
    // Running inline suits both callbacks: the step has finished when the call returns.
    auto now = [](std::function<void()> step) { step(); };
    if (frameTimer) frameTick(timerId, now);
    else cursorTick(now);
}

}  // namespace player
