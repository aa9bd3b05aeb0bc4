#pragma once
// SIGTERM, SIGINT and SIGHUP close the player as its exit command does (timers,
// sound, the temporary track), after which the program ends by that signal, so
// that whoever sent it sees the usual status. The handlers only write the
// signal's number into a pipe, which this thread watches.
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace app {

class ClosingSignals : public QObject {
public:
    // Installs the handlers; before the sound device opens (SDL leaves handlers
    // that are already there alone). Needs the application object.
    ClosingSignals();
    ~ClosingSignals() override;

    // `close` is called on this thread when one of the signals arrives, at once
    // when one came before; an empty one stops the calls.
    void watch(std::function<void()> close);

    // The first signal that arrived, or 0.
    int received();

    // Ends the program by `signal` with its default action.
    [[noreturn]] static void endBy(int signal);

private:
    bool readPipe();

    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> close_;
    int received_ = 0;
};

}  // namespace app
