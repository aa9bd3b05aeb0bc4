#pragma once
// The search index of the site before, brought up to date: the keys of the
// lessons newly indexed are posted under their new ids, those of the lessons
// that leave (removed, or read again) taken off their old ids, and only the
// fragments holding such keys are read and written again; the rest are
// linked from the old site.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

struct IndexChange {
    std::string oldSite, site;  // the site before and the staging folder
    std::uint32_t fragments = 0;
    std::vector<SiteEntry*> added;   // with their new ids, moment files in `site`
    std::vector<SiteEntry> leaving;  // with their old ids, moment files in `oldSite`
};

// False when the old index cannot be brought up to date (a fragment, or a
// leaving lesson's moment file, missing or not as written): it is then to
// be built afresh. Throws FileError for a fragment that cannot be written.
bool updateFragments(const IndexChange& change, int jobs, const std::atomic<bool>& stop);

}  // namespace rectool
