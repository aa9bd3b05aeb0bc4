#pragma once
// The search indexes of several sites joined into one, from their key
// fragments alone: each site's block ids mapped to the merged site's (after
// the sites before it, those of lessons left out dropped), joined key by
// key, F chosen afresh for the whole and every fragment written. The work is
// cut into groups of fragments that share their keys (the F of every site
// and of the merged one are powers of two), so only a group is in memory at
// a time and the groups go on every thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rectool/site/key_postings.h"

namespace rectool {

inline constexpr std::uint32_t kNoBlock = UINT32_MAX;

struct MergedIndex {
    std::string site;
    std::uint32_t fragments = 0;
    // Each of its block ids' id in the merged site (ascending), kNoBlock for
    // blocks left out; ids past its end are left out too.
    std::vector<std::uint32_t> ids;
};

// Returns the merged F (0 when there is nothing to index). `more`: postings
// of lessons indexed now, with ids after every site's. Throws FileError
// naming a fragment that is missing or not as written.
std::uint32_t mergeFragments(const std::vector<MergedIndex>& sites, const KeyPostings& more, const std::string& out,
                             int jobs, const std::atomic<bool>& stop);

}  // namespace rectool
