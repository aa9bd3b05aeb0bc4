#pragma once
// The search index built afresh: every lesson's blocks read back from its
// moment files, their keys posted under the blocks' ids, F chosen for the
// index's size and every key fragment written.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rectool/site/key_postings.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

// Posts the keys of the lessons' blocks (ids ascending from lesson to
// lesson) in `postings`. A lesson whose moment files in `site` are missing
// or damaged loses its text and blocks, to be read again on the next run.
void collectLessonKeys(const std::string& site, const std::vector<SiteEntry*>& lessons, KeyPostings& postings, int jobs,
                       const std::atomic<bool>& stop);

// What the keys and postings take in the fragments.
std::uint64_t indexBytes(const KeyPostings& postings);

// Writes search/k/ in `site`, every one of `fragments` key fragments.
void writeFragments(const KeyPostings& postings, std::uint32_t fragments, const std::string& site, int jobs,
                    const std::atomic<bool>& stop);

}  // namespace rectool
