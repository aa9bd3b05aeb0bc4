#pragma once
// The ids of the blocks of moments in a site's search index. A lesson owns
// first .. first+count-1. Ids are kept from run to run, so that only the key
// fragments a change touches are written again: a lesson newly indexed takes
// ids after the largest in use, and a lesson removed or read again leaves
// its old ids unused (holes). When the holes would exceed half the ids in
// use, every block is numbered afresh (and every fragment written).
#include <vector>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

struct NumberedLesson {
    SiteEntry* entry;  // with blocks (its count)
    bool fresh;        // newly indexed: its first id is to be given
};

// Numbers the fresh lessons, or all of them afresh (in the order given) when
// `keep` is false or the holes ask for it; true when the kept ones kept
// their ids.
bool numberBlocks(const std::vector<NumberedLesson>& lessons, bool keep);

}  // namespace rectool
