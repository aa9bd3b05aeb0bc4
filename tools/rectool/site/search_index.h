#pragma once
// The site's search over the text on screen, as the builder and the merge
// write it: the moment blocks of the lessons not yet indexed, their ids, and
// the key fragments (written afresh, brought up to date or joined from the
// merged sites). The page (web/site/site.js) reads the fragments a query's
// keys fall in, then the blocks they name, and checks every moment.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rectool/site/site_catalogue.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

// For a run over the folders: `entries` as they are to be listed, `before`
// the site in `oldSite` before this run, `site` the staging folder. Gives
// every entry read for text its blocks and returns F, 0 when no entry was
// read for text (the site then has no search index).
std::uint32_t writeSiteIndex(std::vector<SiteEntry>& entries, const SiteCatalogue& before, const std::string& oldSite,
                             const std::string& site, int jobs, const std::atomic<bool>& stop);

// One of the sites of a merge and the entries taken from it.
struct MergedSite {
    std::string folder;
    std::uint32_t fragments = 0;
    std::vector<SiteEntry*> taken;
};

// For a merge into the staging folder `site`.
std::uint32_t mergeSiteIndexes(const std::vector<MergedSite>& sites, const std::string& site, int jobs,
                               const std::atomic<bool>& stop);

}  // namespace rectool
