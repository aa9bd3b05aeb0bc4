/*
 * Threads share one queue of pieces and one count of files under a single lock, which they let go
 * while a task runs. Pieces go before new files, so files already begun are finished first. A
 * thread leaves when nothing is queued, no file is left and nobody is busy, or at a stop or
 * failure.
 */
#include "tools/rectool/site/reading_pool.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace rectool {

ReadingPool::ReadingPool(int threads, std::string languages, std::unique_ptr<screen_text::LineReader> first,
                         const std::atomic<bool>& stop)
    : threads_(std::max(1, threads)), languages_(std::move(languages)), first_(std::move(first)), stop_(stop) {}

void ReadingPool::add(Piece piece) {
    {
        const std::lock_guard hold(lock_);
        pieces_.push_back(std::move(piece));
    }
    changed_.notify_one();
}

void ReadingPool::run(std::size_t files, const std::function<void(std::size_t)>& fileTask) {
    fileTask_ = &fileTask;
    files_ = files;
    nextFile_ = 0;
    std::vector<std::thread> others;
    // These start without a reader and make one at their first piece; a thread that only runs file
    // tasks never pays for it.
    for (int j = 1; j < threads_; ++j) others.emplace_back(&ReadingPool::work, this, nullptr);
    work(std::move(first_));
    for (std::thread& t : others) t.join();
    if (failure_) std::rethrow_exception(failure_);
}

void ReadingPool::work(std::unique_ptr<screen_text::LineReader> reader) {
    std::unique_lock hold(lock_);
    for (;;) {
        // Ctrl+C arrives by a flag, not a notification: look now and then.
        changed_.wait_for(hold, std::chrono::milliseconds(100),
                          [&] { return stop_ || failure_ || !pieces_.empty() || nextFile_ < files_ || busy_ == 0; });
        if (stop_ || failure_) break;
        Piece piece;
        std::size_t file = files_;
        if (!pieces_.empty()) {
            piece = std::move(pieces_.front());
            pieces_.pop_front();
        } else if (nextFile_ < files_) {
            file = nextFile_++;
        } else if (busy_ == 0) {
            break;  // nothing left, and no one who could add more
        } else {
            continue;
        }
        // Counted before the lock is let go: otherwise an idle thread could see empty queues and
        // leave while this task is about to add pieces.
        ++busy_;
        hold.unlock();
        try {
            if (piece) {
                if (!reader) reader = std::make_unique<screen_text::LineReader>(languages_);
                piece(*reader);
            } else {
                (*fileTask_)(file);
            }
        } catch (...) {
            hold.lock();
            if (!failure_) failure_ = std::current_exception();
            hold.unlock();
        }
        hold.lock();
        --busy_;
        // Wakes all, since the last busy thread going idle is what lets the waiting ones end.
        changed_.notify_all();
    }
    hold.unlock();
    changed_.notify_all();
}

}  // namespace rectool
