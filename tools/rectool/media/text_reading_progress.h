#pragma once
// "reading text: NN%" on a terminal while the text on screen is read (it
// takes seconds a minute of recording), at most five times a second; nothing
// when standard error is not a terminal. add() is called from the reading
// threads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace rectool {

class TextReadingProgress {
public:
    explicit TextReadingProgress(std::int64_t totalFrames);
    void add(std::int64_t frames);
    // Ends the line (before anything else is written to standard error).
    void end();

private:
    bool shown_;
    std::int64_t total_;
    std::atomic<std::int64_t> done_{0};
    std::mutex mutex_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace rectool
