#pragma once
// catalogue.json: every entry of a site as it was read, which makes the next
// run incremental and lets sites be merged. One entry a line.
#include <string>
#include <vector>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

// The entries of the site in `folder`, none when it has no catalogue. Throws
// FileError for a folder with something else in it (not ours to replace), or
// without a catalogue when `mustExist`.
std::vector<SiteEntry> readCatalogue(const std::string& folder, bool mustExist);

void writeCatalogue(const std::string& folder, const std::vector<SiteEntry>& entries);

}  // namespace rectool
