#pragma once
// The text on screen of every recording of a site, for the index's search: a
// script beside the index (recplay-texts.js) that sets window.recplayTexts.
// A script loaded by <script src>, not data fetched, because a page opened
// from disk may not fetch. Each recording with text gives its id, title,
// sections' captions and moments: [section, ms into the whole recording,
// text]. In ASCII, so that no server's idea of its encoding matters, and with
// no '<' in it.
#include <string>
#include <vector>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

inline constexpr const char* kSiteTextScript = "recplay-texts.js";

std::string siteTextScript(const std::vector<SiteEntry>& entries);

// Whether a site of these entries has a text index: some were read for text.
bool siteHasText(const std::vector<SiteEntry>& entries);

}  // namespace rectool
