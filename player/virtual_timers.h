#pragma once
// Timers on a millisecond clock that moves only when told: the virtual clock
// takes the next tick at once, the browser's driver takes the ticks the wall
// clock has reached. Ticks fall at start + n x period, the frame timer's first
// where both are due.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "player/clock_port.h"

namespace player {

class VirtualTimers : public ClockPort {
public:
    struct Timer {
        bool frame = false;
        std::int64_t start = 0;
        double period = 1;  // ms: tick n falls at start + n x period, rounded
        std::int64_t next = 1;
        std::int64_t due() const { return start + std::llround(period * static_cast<double>(next)); }
        // The first tick due at or after `ms`.
        std::int64_t firstAtOrAfter(std::int64_t ms) const {
            std::int64_t n = static_cast<std::int64_t>(std::ceil(static_cast<double>(ms - start) / period));
            while (n > 1 && start + std::llround(period * static_cast<double>(n - 1)) >= ms) --n;
            while (start + std::llround(period * static_cast<double>(n)) < ms) ++n;
            return n;
        }
    };
    struct Tick {
        std::uint32_t id = 0;
        bool frame = false;
    };

    bool beginPeriod() override { return true; }
    int endPeriod() override { return 0; }
    std::uint32_t startFrameTimer(double periodMs) override { return add(true, periodMs); }
    std::uint32_t startCursorTimer(double periodMs) override { return add(false, periodMs); }
    int killTimer(std::uint32_t id) override { return timers_.erase(id) == 1 ? 0 : 1; }

    // The timer whose tick is due next (frame timer first at the same time).
    std::optional<std::uint32_t> nextDue() const {
        std::optional<std::uint32_t> best;
        for (const auto& [id, t] : timers_) {
            if (!best) {
                best = id;
                continue;
            }
            const Timer& b = timers_.at(*best);
            if (t.due() < b.due() || (t.due() == b.due() && t.frame && !b.frame)) best = id;
        }
        return best;
    }
    Timer& timer(std::uint32_t id) { return timers_.at(id); }
    // When the frame timer ticks next; empty without one.
    std::optional<std::int64_t> nextFrameDue() const {
        std::optional<std::int64_t> due;
        for (const auto& [id, t] : timers_)
            if (t.frame && (!due || t.due() < *due)) due = t.due();
        return due;
    }

    // Takes the tick due next when it falls at or before `limit`: the clock
    // moves to it (never back: a timer started during a step counts from
    // then, which may be later than another's tick still due) and its timer on
    // to the tick after. Empty when no tick is due by then.
    std::optional<Tick> takeNextDue(std::int64_t limit = std::numeric_limits<std::int64_t>::max()) {
        const auto id = nextDue();
        if (!id) return std::nullopt;
        Timer& t = timers_.at(*id);
        if (t.due() > limit) return std::nullopt;
        now = std::max(now, t.due());
        ++t.next;
        return Tick{*id, t.frame};
    }

    std::int64_t now = 0;

private:
    std::uint32_t add(bool frame, double period) {
        if (!(period >= 1)) return 0;
        timers_[++lastId_] = Timer{frame, now, period, 1};
        return lastId_;
    }
    std::map<std::uint32_t, Timer> timers_;
    std::uint32_t lastId_ = 0;
};

}  // namespace player
