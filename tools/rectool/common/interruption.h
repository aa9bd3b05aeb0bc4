#pragma once
// What Ctrl+C, SIGTERM and SIGHUP do to rectool: what any failure does. By
// default it removes the temporary files it is writing (those a
// RemovedOnSignal names), says so in one line and ends with status 2. While a
// StopOnSignals lives, the first such signal only sets its flag, which long
// work checks between steps to stop, remove its files itself and say so; a
// second one ends rectool as by default.
//
// A signal rectool was started with ignored (nohup) stays ignored.
#include <atomic>
#include <string>

namespace rectool {

// The status of a command a signal stopped, as of any that failed.
inline constexpr int kInterruptedStatus = 2;

// Keeps `path` on the fixed list that the signal handler unlinks, which can
// hold as many files as any command writes at once.
class RemovedOnSignal {
public:
    explicit RemovedOnSignal(const std::string& path);  // throws FileError when the list is full
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

    // Off the list: the file was renamed or removed.
    void release();

private:
    int slot_ = -1;
};

class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    const std::atomic<bool>& stop() const;
};

}  // namespace rectool
