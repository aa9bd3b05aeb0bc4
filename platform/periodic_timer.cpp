// Periodic timers, a thread each, on std::chrono::steady_clock.
//
// Locks: the registry's mutex guards the table of live timers and the open
// periods; it is never held while waiting for a timer's thread. Each
// timer has a core of its own, shared by its thread, its killer and the sends of
// its callback: one mutex and one condition variable, on which the timer's
// thread sleeps until the next tick or waits for a send, and which a kill or
// the end of a send wakes.
#include "platform/periodic_timer.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace recplatform {

using Clock = TickSchedule::Clock;

void TickSchedule::advance(Clock::time_point now) {
    ++next_;
    if (now - due() > maxBacklog_) next_ = (now - start_) / period_ + 1;
}

namespace detail {

struct TimerCore : std::enable_shared_from_this<TimerCore> {
    std::mutex mutex;
    std::condition_variable wake;  // the kill, the end of a send
    bool killed = false;

    // The timer's thread: calls `callback` on the ticks of `schedule` until the
    // timer is killed.
    void run(std::uint32_t id, TickSchedule schedule, const TimerCallback& callback) {
        pthread_setname_np(pthread_self(), "recplay-timer");
        std::unique_lock lock(mutex);
        while (!killed) {
            if (Clock::now() < schedule.due()) {
                wake.wait_until(lock, schedule.due());
                continue;  // woken by a kill, early or at the due time: look again
            }
            TimerTick tick(*this, id, schedule.next());
            lock.unlock();
            callback(tick);
            const Clock::time_point returned = Clock::now();
            lock.lock();
            schedule.advance(returned);
        }
    }
};

}  // namespace detail

namespace {

using detail::TimerCore;

// A send's way from the timer's thread to the thread that handles it. Changes
// under the core's mutex.
enum class Stage { Posted, Running, Done, Dropped };

struct SendState {
    SendState(std::shared_ptr<TimerCore> c, std::function<void()> h) : core(std::move(c)), handler(std::move(h)) {}

    std::shared_ptr<TimerCore> core;  // the send can outlive the timer in a queue
    std::function<void()> handler;
    Stage stage = Stage::Posted;

    void moveTo(Stage s) {
        {
            std::lock_guard lock(core->mutex);
            stage = s;
        }
        core->wake.notify_all();
    }
};

// Held by every copy of the closure a send posts. The first call runs the
// handler unless the timer has been killed; when the last copy goes without
// any call, the send is dropped, so the sender does not wait for a closure
// that was thrown away.
class Delivery {
public:
    explicit Delivery(std::shared_ptr<SendState> send) : send_(std::move(send)) {}
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    ~Delivery() {
        bool dropped = false;
        {
            std::lock_guard lock(send_->core->mutex);
            if (send_->stage == Stage::Posted) {
                send_->stage = Stage::Dropped;
                dropped = true;
            }
        }
        if (dropped) send_->core->wake.notify_all();
    }

    void run() {
        std::function<void()> handler;
        {
            std::lock_guard lock(send_->core->mutex);
            if (send_->stage != Stage::Posted) return;  // a copy ran already
            if (send_->core->killed) {
                send_->stage = Stage::Dropped;
                return;  // the sender has stopped waiting, or is just now told of the kill
            }
            send_->stage = Stage::Running;
            handler = std::move(send_->handler);
        }
        struct Finish {
            SendState& send;
            ~Finish() { send.moveTo(Stage::Done); }
        } finish{*send_};
        if (handler) handler();
    }

private:
    std::shared_ptr<SendState> send_;
};

struct Timer {
    std::shared_ptr<TimerCore> core = std::make_shared<TimerCore>();
    std::thread thread;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, Timer> timers;
    std::uint32_t lastId = 0;
    std::map<std::uint32_t, int> openPeriods;
};

// Never destroyed: a timer still alive when the program ends must not end it
// through the destructor of a std::thread that was never joined.
Registry& registry() {
    static Registry* const r = new Registry;
    return *r;
}

bool withinCaps(std::int64_t periodMs) {
    const TimerCaps caps;
    return periodMs >= caps.minPeriodMs && periodMs <= caps.maxPeriodMs;
}

}  // namespace

bool TimerTick::killed() const {
    std::lock_guard lock(core_.mutex);
    return core_.killed;
}

bool TimerTick::send(const std::function<void(std::function<void()> run)>& post, std::function<void()> handler) {
    const auto send = std::make_shared<SendState>(core_.shared_from_this(), std::move(handler));
    {
        std::lock_guard lock(core_.mutex);
        if (core_.killed) return false;
    }
    {
        const auto delivery = std::make_shared<Delivery>(send);
        post([delivery] { delivery->run(); });
    }  // from here on only what `post` kept holds the delivery
    std::unique_lock lock(core_.mutex);
    core_.wake.wait(lock, [&] { return send->stage == Stage::Done || send->stage == Stage::Dropped || core_.killed; });
    return send->stage == Stage::Done;
}

std::optional<TimerCaps> timerDeviceCaps() {
    return TimerCaps{};
}

int beginTimerPeriod(std::uint32_t periodMs) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!withinCaps(periodMs)) return kTimerCannotDo;
    ++r.openPeriods[periodMs];
    return kTimerOk;
}

int endTimerPeriod(std::uint32_t periodMs) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.openPeriods.find(periodMs);
    if (it == r.openPeriods.end()) return kTimerCannotDo;
    if (--it->second == 0) r.openPeriods.erase(it);
    return kTimerOk;
}

int openTimerPeriods() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int n = 0;
    for (const auto& [period, count] : r.openPeriods) n += count;
    return n;
}

std::uint32_t setPeriodicTimer(std::int64_t periodMs, TimerCallback callback) {
    if (!withinCaps(periodMs)) return 0;
    return setPeriodicTimer(std::chrono::milliseconds(periodMs), std::move(callback));
}

std::uint32_t setPeriodicTimer(std::chrono::microseconds period, TimerCallback callback) {
    const Clock::time_point start = Clock::now();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const TimerCaps caps;
    if (!callback || period < std::chrono::milliseconds(caps.minPeriodMs) ||
        period > std::chrono::milliseconds(caps.maxPeriodMs))
        return 0;

    std::uint32_t id = r.lastId;
    do ++id;
    while (id == 0 || r.timers.contains(id));

    Timer timer;
    try {
        // The thread starts while the registry is locked, so a callback that
        // kills its own timer at once finds it in the table.
        timer.thread = std::thread([core = timer.core, id, schedule = TickSchedule(start, period),
                                    callback = std::move(callback)] { core->run(id, schedule, callback); });
    } catch (const std::system_error&) {
        return 0;
    }
    r.lastId = id;
    r.timers.emplace(id, std::move(timer));
    return id;
}

int killTimer(std::uint32_t id) {
    Timer timer;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.timers.find(id);
        if (it == r.timers.end()) return kTimerNoSuchTimer;
        timer = std::move(it->second);
        r.timers.erase(it);
    }
    {
        std::lock_guard lock(timer.core->mutex);
        timer.core->killed = true;
    }
    timer.core->wake.notify_all();  // the thread's sleep, or its callback's send
    if (timer.thread.get_id() == std::this_thread::get_id())
        timer.thread.detach();  // called by the callback: its thread ends when the call returns
    else timer.thread.join();
    return kTimerOk;
}

int liveTimerCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.timers.size());
}

}  // namespace recplatform
