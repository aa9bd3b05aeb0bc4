#pragma once
// Independent tasks on a few threads, for the search index's work over many
// lessons or fragments (the reading pool is for text reading).
#include <atomic>
#include <cstddef>
#include <functional>

namespace rectool {

// Runs task(i) for every i below `count` on up to `threads` threads, the
// calling one among them. The first exception a task throws stops the rest
// and is thrown here; so is Interrupted when `stop` became true.
void runParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task,
                 const std::atomic<bool>& stop);

}  // namespace rectool
