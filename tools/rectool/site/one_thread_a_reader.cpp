#include "tools/rectool/site/one_thread_a_reader.h"

#include <omp.h>

namespace rectool {

void readOnThisThreadAlone() {
    // No level of parallel regions is active: each runs on one thread.
    omp_set_max_active_levels(0);
}

}  // namespace rectool
