/*
 * Points SIGINT and SIGTERM at a handler that only sets one process-wide flag, and puts the
 * previous handlers back on destruction.
 */
#include "tools/rectool/media/stop_on_signals.h"

namespace rectool {

namespace {
// Shared by every StopOnSignals; stays set once a signal has come.
std::atomic<bool> stopping{false};

void onSignal(int) {
    stopping = true;
}
}  // namespace

StopOnSignals::StopOnSignals() {
    struct sigaction a {};
    a.sa_handler = onSignal;
    sigemptyset(&a.sa_mask);
    sigaction(SIGINT, &a, &oldInt_);
    sigaction(SIGTERM, &a, &oldTerm_);
}

StopOnSignals::~StopOnSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

const std::atomic<bool>& StopOnSignals::stop() const {
    return stopping;
}

}  // namespace rectool
