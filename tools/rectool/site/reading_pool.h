#pragma once
// The site's threads: each takes the next file, or, before that, a piece of
// text reading some file's task added (a section of a recording). Each
// thread holds one text reader, made when it first reads and kept for every
// piece after (making one takes about a second with Chinese), so the sections
// of one long recording spread over every thread and few recordings are
// open at once.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "screen_text/line_reader.h"

namespace rectool {

class ReadingPool {
public:
    using Piece = std::function<void(screen_text::LineReader&)>;

    // `first`, when given, is the calling thread's reader (made beforehand to
    // find a missing language before anything is written).
    ReadingPool(int threads, std::string languages, std::unique_ptr<screen_text::LineReader> first,
                const std::atomic<bool>& stop);

    // Runs fileTask(i) for every i below `files`, and every piece they add,
    // on the threads; returns when all are done or `stop` became true. The
    // first exception a task or piece throws stops the rest and is thrown
    // here.
    void run(std::size_t files, const std::function<void(std::size_t)>& fileTask);

    // From a task or a piece, on any thread.
    void add(Piece piece);

private:
    void work(std::unique_ptr<screen_text::LineReader> reader);

    int threads_;
    std::string languages_;
    std::unique_ptr<screen_text::LineReader> first_;
    const std::atomic<bool>& stop_;
    const std::function<void(std::size_t)>* fileTask_ = nullptr;

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Piece> pieces_;
    std::size_t files_ = 0, nextFile_ = 0;
    int busy_ = 0;  // threads in a task or a piece, which may add pieces
    std::exception_ptr failure_;
};

}  // namespace rectool
