#pragma once
// catalogue.json: every entry of a site as it was read, which makes the next
// run incremental and lets sites be merged, and how many key fragments its
// search index has. One entry a line:
//   {"version": 2, "fragments": F, "entries": [
//   {...},
//   ...]}
// Every number fits JavaScript's (modifiedNs is a string of digits).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

struct SiteCatalogue {
    std::vector<SiteEntry> entries;
    std::uint32_t fragments = 0;  // F of its search index; 0: none (or not one this rectool can keep)
};

// The site in `folder`, empty when it has no catalogue. Throws FileError for
// a folder with something else in it (not ours to replace), or without a
// catalogue when `mustExist`.
SiteCatalogue readCatalogue(const std::string& folder, bool mustExist);

void writeCatalogue(const std::string& folder, const std::vector<SiteEntry>& entries, std::uint32_t fragments);

}  // namespace rectool
