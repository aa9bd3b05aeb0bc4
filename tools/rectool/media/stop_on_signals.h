#pragma once
// Ctrl+C and SIGTERM, while one lives, only set a flag that long work checks
// between steps, so that it can stop and leave nothing half written.
#include <signal.h>

#include <atomic>

namespace rectool {

class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    const std::atomic<bool>& stop() const;

private:
    struct sigaction oldInt_ {
    }, oldTerm_{};
};

}  // namespace rectool
