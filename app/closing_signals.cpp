/*
 * Turns a closing signal into an ordinary call from the event loop. The handler writes the
 * signal's number to a pipe, the notifier wakes, and readPipe() drains the bytes and keeps the
 * first number before close_ runs. Pipe and signal count belong to the process, not to one object.
 * Nothing is closed until watch() has supplied a callback.
 */
#include "app/closing_signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/temp_track.h"

namespace app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeFds[2] = {-1, -1};
// Counts the three signals together: SIGINT followed by SIGTERM is already a second one.
std::atomic<int> signalsReceived{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onClosingSignal(int signal) {
    const int saved = errno;
    if (signalsReceived.fetch_add(1) > 0) {
        // A second signal while closing: the program ends at once, by this
        // signal (delivered again as soon as the handler returns), leaving no
        // private track folder behind.
        recplatform::TempTrack::removeFreshFoldersNow();
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);
        errno = saved;
        return;
    }
    const unsigned char number = static_cast<unsigned char>(signal);
    // The pipe is non-blocking, so a full one loses the byte instead of hanging the handler.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &number, 1);
    errno = saved;
}

}  // namespace

ClosingSignals::ClosingSignals() {
    // Without a pipe no handler is installed, and the signals keep the action they had.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_handler = onClosingSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the program at once (see the handler), should closing hang.
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        if (readPipe() && close_) close_();
    });
}

ClosingSignals::~ClosingSignals() = default;

void ClosingSignals::watch(std::function<void()> close) {
    close_ = std::move(close);
    // Takes in a signal that came before the callback; the notifier then finds the pipe empty and
    // does not call close_ again.
    readPipe();
    if (received_ != 0 && close_) close_();
}

bool ClosingSignals::readPipe() {
    unsigned char number = 0;
    bool arrived = false;
    while (pipeFds[0] >= 0 && ::read(pipeFds[0], &number, 1) == 1) {
        if (received_ == 0) received_ = number;
        arrived = true;
    }
    return arrived;
}

int ClosingSignals::received() {
    readPipe();
    return received_;
}

void ClosingSignals::endBy(int signal) {
    std::signal(signal, SIG_DFL);
    // A blocked signal would only stay pending when raised, so it is unblocked first.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace app
