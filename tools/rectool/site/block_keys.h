#pragma once
// The keys of a block of moments, each once: what the block's id is posted
// under in the search index.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/rectool/site/moment_blocks.h"
#include "tools/rectool/site/search_keys.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

// Sorted, no repeats.
std::vector<SearchKey> blockKeys(std::span<const Moment> block);

// The keys of each of a lesson's blocks, read back from its moment files in
// `site`; none when one is missing or not as written.
std::optional<std::vector<std::vector<SearchKey>>> lessonBlockKeys(const std::string& site, const SiteEntry& e);

}  // namespace rectool
