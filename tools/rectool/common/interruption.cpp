#include "tools/rectool/common/interruption.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "tools/rectool/common/errors.h"

namespace rectool {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler may only call async-signal-safe functions: the paths live in
// fixed slots, each with an atomic state, never in memory that moves.
enum SlotState { kFree, kFilling, kLive };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr int kSlots = 256;  // a thread of the site writes one file at a time
Slot slots[kSlots];

std::atomic<int> stoppers{0};
std::atomic<bool> stopping{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Ends rectool as any failure does: the files it was writing gone, one line,
// status 2.
void onSignal(int) {
    if (stoppers.load() > 0 && !stopping.exchange(true)) return;  // the work stops itself
    for (Slot& s : slots)
        if (s.state.load(std::memory_order_acquire) == kLive) ::unlink(s.path);
    static constexpr char kLine[] = "rectool: interrupted; nothing written\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    ::_exit(kInterruptedStatus);
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction a {};
        a.sa_handler = onSignal;
        sigemptyset(&a.sa_mask);
        for (int s : kSignals) sigaddset(&a.sa_mask, s);
        for (int s : kSignals) {
            struct sigaction before {};
            ::sigaction(s, nullptr, &before);
            if (before.sa_handler != SIG_IGN) ::sigaction(s, &a, nullptr);
        }
    });
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::string& path) {
    installHandler();
    if (path.size() >= PATH_MAX) throw FileError("cannot write " + path + ": " + std::strerror(ENAMETOOLONG));
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(kLive, std::memory_order_release);
        slot_ = i;
        return;
    }
    throw FileError("cannot write " + path + ": more than " + std::to_string(kSlots) + " files written at once");
}

RemovedOnSignal::~RemovedOnSignal() {
    release();
}

void RemovedOnSignal::release() {
    if (slot_ < 0) return;
    slots[slot_].state.store(kFree, std::memory_order_release);
    slot_ = -1;
}

StopOnSignals::StopOnSignals() {
    installHandler();
    ++stoppers;
}

StopOnSignals::~StopOnSignals() {
    --stoppers;
}

const std::atomic<bool>& StopOnSignals::stop() const {
    return stopping;
}

}  // namespace rectool
