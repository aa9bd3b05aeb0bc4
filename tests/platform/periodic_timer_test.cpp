// The player's clock: ticks on their boundaries and never early, owed ticks
// made up, two timers side by side, kills that leave no call behind and never
// deadlock with a send waiting for the user-interface thread (the test's own
// thread plays that part), the device's failures on demand, no thread left
// over. Real-time checks assert order and counts; times only from below
// (never early) or against deadlines of seconds.
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace recplatform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough for anything that should happen at once, on a loaded machine.
constexpr auto kPatience = 5s;

// Polls `done` until it holds or kPatience has passed; whether it held.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Ends the run with a message when its scope lasts longer than kPatience
// twice over: a deadlock would otherwise hang the tests.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread_([this, what] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, 2 * kPatience, [this] { return done_; })) {
                  std::fprintf(stderr, "deadlocked: %s\n", what);
                  std::abort();
              }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// The user-interface thread's queue of posted closures; the test's thread runs
// them when it decides to.
class UiQueue {
public:
    void post(std::function<void()> run) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(run));
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    void runAll() {
        for (auto& run : take()) run();
    }
    void drop() { take(); }

private:
    std::deque<std::function<void()>> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(queue_, {});
    }
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

// Threads of this process.
int threadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// Each test leaves no timer alive.
class PeriodicTimerTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(liveTimerCount(), 0);
        EXPECT_EQ(openTimerPeriods(), 0);
    }
};

// ---- The schedule, on made-up times ----------------------------------------

struct ScheduleCase {
    const char* name;
    int periodMs;
    std::vector<int> callMs;  // how long each call takes
    // The calls: tick number and when it fires, in ms from the start.
    std::vector<std::pair<std::int64_t, int>> expected;
};

const ScheduleCase kScheduleCases[] = {
    {"calls shorter than the period stay on the boundaries, no drift",
     10,
     {9, 9, 9, 9},
     {{1, 10}, {2, 20}, {3, 30}, {4, 40}}},
    {"an overrun fires the owed ticks late, back to back, then the grid again",
     10,
     {25, 1, 1, 1, 1},
     {{1, 10}, {2, 35}, {3, 36}, {4, 40}, {5, 50}}},
    {"a 1 ms timer fires the four ticks a 5 ms call held back at once",
     1,
     {0, 5, 0, 0, 0, 0, 0, 0},
     {{1, 1}, {2, 2}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 8}}},
    {"owed exactly the backlog: still made up", 10, {260, 0}, {{1, 10}, {2, 270}}},
    {"owed more than the backlog: dropped, next boundary after the call, on the grid",
     10,
     {300, 1, 1},
     {{1, 10}, {32, 320}, {33, 330}}},
    {"a period longer than the backlog: a late tick still keeps the next one", 333, {400, 0}, {{1, 333}, {2, 733}}},
};

TEST(TickScheduleTest, FiresOnItsBoundariesAndMakesUpOwedTicks) {
    for (const ScheduleCase& c : kScheduleCases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start{};
        TickSchedule schedule(start, milliseconds(c.periodMs), 250ms);
        // The timer's thread: fires when the tick is due and the call before
        // has returned, whichever is later.
        Clock::time_point free = start;
        std::vector<std::pair<std::int64_t, int>> fired;
        for (const int ms : c.callMs) {
            const Clock::time_point at = std::max(free, schedule.due());
            fired.emplace_back(schedule.next(), static_cast<int>((at - start) / milliseconds(1)));
            free = at + milliseconds(ms);
            schedule.advance(free);
        }
        EXPECT_EQ(fired, c.expected);
    }
}

// ---- Real timers -------------------------------------------------------------

// What a timer's calls saw, shared with the test's thread.
struct Calls {
    std::mutex mutex;
    std::vector<std::int64_t> numbers;
    std::vector<Clock::time_point> times;

    void add(const TimerTick& tick) {
        std::lock_guard lock(mutex);
        numbers.push_back(tick.number());
        times.push_back(Clock::now());
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return numbers.size();
    }
};

TEST_F(PeriodicTimerTest, TicksAtItsPeriodNeverEarly) {
    constexpr int kPeriodMs = 4;
    constexpr std::size_t kTicks = 100;
    Calls calls;
    const Clock::time_point before = Clock::now();
    const std::uint32_t id = setPeriodicTimer(kPeriodMs, [&](TimerTick& tick) { calls.add(tick); });
    const Clock::time_point after = Clock::now();
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(eventually([&] { return calls.count() >= kTicks; }));
    ASSERT_EQ(killTimer(id), kTimerOk);

    std::lock_guard lock(calls.mutex);
    EXPECT_EQ(calls.numbers.front(), 1);
    for (std::size_t i = 0; i < kTicks; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_GT(calls.numbers[i], calls.numbers[i - 1]);
        }
        // Tick n never before creation + n periods.
        EXPECT_GE(calls.times[i], before + calls.numbers[i] * milliseconds(kPeriodMs));
    }
    // The average rate: a hundred ticks take a hundred periods, give or take
    // a generous allowance for a loaded machine.
    EXPECT_LT(calls.times[kTicks - 1], after + kTicks * milliseconds(kPeriodMs) + 2s);
}

TEST_F(PeriodicTimerTest, MakesUpTheTicksALongCallHeldBack) {
    constexpr int kPeriodMs = 10;
    Calls calls;
    const std::uint32_t id = setPeriodicTimer(kPeriodMs, [&](TimerTick& tick) {
        calls.add(tick);
        if (tick.number() == 1) std::this_thread::sleep_for(milliseconds(5 * kPeriodMs));
    });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(eventually([&] { return calls.count() >= 8; }));
    ASSERT_EQ(killTimer(id), kTimerOk);

    // Ticks 2 to 6 fell due during the first call; they come late, none left out.
    std::lock_guard lock(calls.mutex);
    EXPECT_EQ(std::vector(calls.numbers.begin(), calls.numbers.begin() + 8),
              (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PeriodicTimerTest, TwoTimersTickOnThreadsOfTheirOwn) {
    // The first timer's call waits (like the cursor timer's send) until the
    // second (the frame timer) has ticked ten times meanwhile.
    std::atomic<int> secondTicks{0};
    std::atomic<int> secondTicksWhileFirstWaited{-1};
    std::atomic<bool> firstReturned{false};
    std::thread::id firstThread, secondThread;
    const std::uint32_t first = setPeriodicTimer(2, [&](TimerTick& tick) {
        if (tick.number() != 1) return;
        firstThread = std::this_thread::get_id();
        eventually([&] { return secondTicks >= 10; });
        secondTicksWhileFirstWaited = secondTicks.load();
        firstReturned = true;
    });
    const std::uint32_t second = setPeriodicTimer(3, [&](TimerTick& tick) {
        if (tick.number() == 1) secondThread = std::this_thread::get_id();
        ++secondTicks;
    });
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(liveTimerCount(), 2);
    ASSERT_TRUE(eventually([&] { return firstReturned.load(); }));
    EXPECT_EQ(killTimer(first), kTimerOk);
    EXPECT_EQ(killTimer(second), kTimerOk);

    EXPECT_GE(secondTicksWhileFirstWaited, 10);
    EXPECT_NE(firstThread, secondThread);
    EXPECT_NE(firstThread, std::this_thread::get_id());
    EXPECT_NE(secondThread, std::this_thread::get_id());
}

TEST_F(PeriodicTimerTest, NoCallRunsOrComesAfterAKill) {
    struct Case {
        const char* name;
        int periodMs;
        milliseconds callMs;
        bool killDuringACall;  // else right after a call has returned
    };
    const Case cases[] = {
        {"kill between ticks", 1, 0ms, false},
        {"kill during a long call", 1, 30ms, true},
        {"kill while waiting for a far tick", 100'000, 0ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> started{0}, finished{0};
        std::atomic<bool> inside{false};
        const std::uint32_t id = setPeriodicTimer(c.periodMs, [&](TimerTick&) {
            inside = true;
            ++started;
            std::this_thread::sleep_for(c.callMs);
            inside = false;
            ++finished;
        });
        ASSERT_NE(id, 0u);
        if (c.killDuringACall) {
            ASSERT_TRUE(eventually([&] { return inside.load(); }));
        } else if (c.periodMs < 100) {
            ASSERT_TRUE(eventually([&] { return finished >= 1; }));
        }
        ASSERT_EQ(killTimer(id), kTimerOk);

        EXPECT_FALSE(inside);
        const int calls = finished;
        EXPECT_EQ(started, calls);
        std::this_thread::sleep_for(20 * milliseconds(c.periodMs < 100 ? c.periodMs : 1));
        EXPECT_EQ(started, calls) << "called after the kill";
        EXPECT_EQ(killTimer(id), kTimerNoSuchTimer) << "killed twice";
    }
    EXPECT_EQ(killTimer(0), kTimerNoSuchTimer);
    EXPECT_EQ(killTimer(0xdeadbeef), kTimerNoSuchTimer);
}

TEST_F(PeriodicTimerTest, ACallbackKillsItsOwnTimer) {
    const int threadsBefore = threadCount();
    std::atomic<int> calls{0};
    std::atomic<int> killResult{-1};
    std::atomic<bool> killedSeen{false};
    std::uint32_t id = 0;
    {
        Watchdog dog("a callback killing its own timer");
        id = setPeriodicTimer(1, [&](TimerTick& tick) {
            if (++calls < 3) return;
            killResult = killTimer(tick.id());
            killedSeen = tick.killed();
        });
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(eventually([&] { return killResult != -1; }));
    }
    EXPECT_EQ(killResult, kTimerOk);
    EXPECT_TRUE(killedSeen);
    EXPECT_EQ(liveTimerCount(), 0);
    EXPECT_EQ(killTimer(id), kTimerNoSuchTimer);
    // The timer's thread ends after the call that killed it; nothing after it.
    EXPECT_TRUE(eventually([&] { return threadCount() <= threadsBefore; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls, 3);
}

// ---- The blocking send ------------------------------------------------------

enum class UiDoes {
    Handles,            // runs the posted closure
    KillsWhileWaiting,  // kills the timer while the callback waits for it
    Drops,              // throws the closure away unrun
    HandlerKills,       // runs it, and the handler kills the timer
    RunsInline,         // (the poster runs the closure itself, on the timer's thread)
    KilledBefore,       // (the callback kills its own timer, then sends)
};

struct SendCase {
    const char* name;
    UiDoes ui;
    bool sent;           // what send returns
    int handlerRuns;     // ever, also after the kill
    bool timerOutlives;  // the timer is still alive after the send
};

const SendCase kSendCases[] = {
    {"handled on the user-interface thread", UiDoes::Handles, true, 1, true},
    {"killed by the user-interface thread while the send waits for it", UiDoes::KillsWhileWaiting, false, 0, false},
    {"dropped from the queue unrun", UiDoes::Drops, false, 0, true},
    {"killed by its own handler", UiDoes::HandlerKills, false, 1, false},
    {"run at once by the poster", UiDoes::RunsInline, true, 1, true},
    {"already killed: nothing is posted", UiDoes::KilledBefore, false, 0, false},
};

TEST_F(PeriodicTimerTest, SendWaitsForTheHandlerAndGivesUpWhenKilled) {
    for (const SendCase& c : kSendCases) {
        SCOPED_TRACE(c.name);
        UiQueue ui;
        std::atomic<std::uint32_t> id{0};
        std::atomic<int> calls{0}, handlerRuns{0}, posts{0};
        std::atomic<bool> waiting{false};  // the player's inCursorStep
        std::optional<bool> sent;          // written by the first call, read after it
        std::atomic<bool> firstReturned{false};
        std::thread::id handlerThread;

        auto handler = [&] {
            handlerThread = std::this_thread::get_id();
            ++handlerRuns;
            if (c.ui == UiDoes::HandlerKills) {
                EXPECT_EQ(killTimer(id), kTimerOk);
            }
        };
        auto post = [&](std::function<void()> run) {
            ++posts;
            if (c.ui == UiDoes::RunsInline) run();
            else ui.post(std::move(run));
        };
        const std::uint32_t made = setPeriodicTimer(2, [&](TimerTick& tick) {
            if (++calls != 1) return;
            if (c.ui == UiDoes::KilledBefore) killTimer(tick.id());
            waiting = true;
            sent = tick.send(post, handler);
            waiting = false;
            firstReturned = true;
        });
        ASSERT_NE(made, 0u);
        id = made;
        ASSERT_TRUE(eventually([&] { return ui.size() == 1 || firstReturned; }));

        {
            Watchdog dog(c.name);
            switch (c.ui) {
            case UiDoes::Handles:
            case UiDoes::HandlerKills: ui.runAll(); break;
            case UiDoes::KillsWhileWaiting:
                EXPECT_EQ(killTimer(id), kTimerOk);
                // Back from the kill: the callback has returned, its wait reset.
                EXPECT_TRUE(firstReturned);
                EXPECT_FALSE(waiting);
                ui.runAll();  // the closure arrives late and does nothing
                break;
            case UiDoes::Drops: ui.drop(); break;
            case UiDoes::RunsInline:
            case UiDoes::KilledBefore: break;
            }
            ASSERT_TRUE(eventually([&] { return firstReturned.load(); }));
        }
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(*sent, c.sent);
        EXPECT_EQ(posts, c.ui == UiDoes::KilledBefore ? 0 : 1);
        if (c.timerOutlives) {
            // Still ticking after the send.
            EXPECT_TRUE(eventually([&] { return calls >= 3; }));
            EXPECT_EQ(killTimer(id), kTimerOk);
        } else {
            EXPECT_EQ(killTimer(id), kTimerNoSuchTimer);
        }
        ui.runAll();
        EXPECT_EQ(handlerRuns, c.handlerRuns);
        if (handlerRuns > 0 && c.ui != UiDoes::RunsInline) {
            EXPECT_EQ(handlerThread, std::this_thread::get_id());
        }
    }
}

// ---- The device's refusals --------------------------------------------------

TEST_F(PeriodicTimerTest, CapsAndPeriods) {
    const std::optional<TimerCaps> caps = timerDeviceCaps();
    ASSERT_TRUE(caps.has_value());
    EXPECT_EQ(caps->minPeriodMs, 1u);
    EXPECT_EQ(caps->maxPeriodMs, 1'000'000u);
    EXPECT_EQ(beginTimerPeriod(1), kTimerOk);
    EXPECT_EQ(openTimerPeriods(), 1);
    EXPECT_EQ(endTimerPeriod(1), kTimerOk);
    EXPECT_EQ(openTimerPeriods(), 0);

    // Periods outside the capabilities, and ends without a begin.
    EXPECT_EQ(beginTimerPeriod(0), kTimerCannotDo);
    EXPECT_EQ(beginTimerPeriod(1'000'001), kTimerCannotDo);
    EXPECT_EQ(endTimerPeriod(1), kTimerCannotDo);
    ASSERT_EQ(beginTimerPeriod(1), kTimerOk);
    ASSERT_EQ(beginTimerPeriod(1), kTimerOk);
    EXPECT_EQ(endTimerPeriod(5), kTimerCannotDo);
    EXPECT_EQ(endTimerPeriod(1), kTimerOk);
    EXPECT_EQ(endTimerPeriod(1), kTimerOk);
    EXPECT_EQ(endTimerPeriod(1), kTimerCannotDo);
}

TEST_F(PeriodicTimerTest, CreationsFailForBadArguments) {
    auto quiet = [](TimerTick&) {};
    // A creation that should fail; a timer made all the same is killed again.
    auto expectRefused = [](std::int64_t period, TimerCallback callback) {
        const std::uint32_t id = setPeriodicTimer(period, std::move(callback));
        EXPECT_EQ(id, 0u) << period;
        if (id != 0) killTimer(id);
    };
    for (const std::int64_t period :
         {std::int64_t{0}, std::int64_t{-40}, std::int64_t{1'000'001}, std::numeric_limits<std::int64_t>::min(),
          std::numeric_limits<std::int64_t>::max()}) {
        expectRefused(period, quiet);
    }
    expectRefused(10, TimerCallback{});
    for (const std::int64_t period : {std::int64_t{1}, std::int64_t{1'000'000}}) {
        const std::uint32_t id = setPeriodicTimer(period, quiet);
        EXPECT_NE(id, 0u) << period;
        EXPECT_EQ(killTimer(id), kTimerOk);
    }
    EXPECT_EQ(liveTimerCount(), 0);
}

// ---- Many timers, one after another ------------------------------------------

TEST_F(PeriodicTimerTest, CreatingAndKillingLeavesNoThreadBehind) {
    const int threadsBefore = threadCount();
    constexpr int kCycles = 200;
    std::vector<std::uint32_t> ids;
    std::atomic<int> callsAfterKill{0};
    for (int i = 0; i < kCycles; ++i) {
        // In turn: killed before any tick, after a tick, by its own callback.
        const int way = i % 3;
        auto dead = std::make_shared<std::atomic<bool>>(false);
        auto calls = std::make_shared<std::atomic<int>>(0);
        const std::uint32_t id = setPeriodicTimer(1, [=, &callsAfterKill](TimerTick& tick) {
            if (*dead) ++callsAfterKill;
            if (way == 2) killTimer(tick.id());
            ++*calls;
        });
        ASSERT_NE(id, 0u);
        ids.push_back(id);
        if (way != 0) {
            ASSERT_TRUE(eventually([&] { return *calls >= 1; }));
        }
        const int result = killTimer(id);
        *dead = true;
        EXPECT_EQ(result, way == 2 ? kTimerNoSuchTimer : kTimerOk) << i;
    }
    EXPECT_EQ(liveTimerCount(), 0);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id was given twice";
    EXPECT_TRUE(eventually([&] { return threadCount() <= threadsBefore; }))
        << threadCount() - threadsBefore << " threads left";
    EXPECT_EQ(callsAfterKill, 0);
}

}  // namespace
}  // namespace recplatform
