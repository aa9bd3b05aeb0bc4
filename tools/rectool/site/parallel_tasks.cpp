/*
 * Shares the numbers below a count among a few threads that draw them from one atomic counter, so
 * a slow task does not hold up the others. A throw or the stop flag keeps further tasks from
 * starting, while those already running finish first.
 */
#include "tools/rectool/site/parallel_tasks.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/rectool/common/errors.h"

namespace rectool {

void runParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task,
                 const std::atomic<bool>& stop) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex lock;
    auto work = [&] {
        for (std::size_t i; !failed && !stop && (i = next++) < count;) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard hold(lock);
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> others;
    // The caller works too: 5 tasks on 8 threads start min(5, 8) - 1 = 4 others.
    const std::size_t extra = threads > 1 && count > 1 ? std::min<std::size_t>(count, threads) - 1 : 0;
    for (std::size_t t = 0; t < extra; ++t) others.emplace_back(work);
    work();
    for (std::thread& t : others) t.join();
    if (failure) std::rethrow_exception(failure);
    if (stop) throw Interrupted();
}

}  // namespace rectool
