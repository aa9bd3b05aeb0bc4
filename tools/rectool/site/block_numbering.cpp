/*
 * Gives lessons' blocks their ids, in one pass that measures and one that assigns.
 */
#include "tools/rectool/site/block_numbering.h"

#include <algorithm>
#include <cstdint>

namespace rectool {

bool numberBlocks(const std::vector<NumberedLesson>& lessons, bool keep) {
    std::uint64_t next = 0, inUse = 0, fresh = 0;
    for (const NumberedLesson& l : lessons) {
        const std::uint32_t count = l.entry->blocks->count;
        inUse += count;
        if (l.fresh) fresh += count;
        else if (count) next = std::max<std::uint64_t>(next, l.entry->blocks->end());
    }
    const std::uint64_t limit = next + fresh;
    // Kept ids ending at 100 with 60 in use, and 10 fresh: limit 110, in use 70, holes 40. Since
    // 80 > 70, all are numbered again from 0.
    keep = keep && limit <= UINT32_MAX && (limit - inUse) * 2 <= inUse;
    std::uint64_t at = keep ? next : 0;
    for (const NumberedLesson& l : lessons) {
        BlockRange& b = *l.entry->blocks;
        if (keep && !l.fresh) continue;
        b.first = b.count ? static_cast<std::uint32_t>(at) : 0;
        at += b.count;
    }
    return keep;
}

}  // namespace rectool
