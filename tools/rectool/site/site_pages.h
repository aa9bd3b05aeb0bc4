#pragma once
// The archive site's own pages: the index of every recording, and what goes
// around the player on a recording's page. UTF-8 text written in ASCII (the
// rest as character references); the site's own texts carry a data-text key
// by which recplay-site.js shows them in the viewer's language.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

// Where an entry's files lie in the site.
std::string entryFolder(const SiteEntry& e);  // r/ID
std::string mp4Name(const SiteEntry& e);      // the video beside its page

// The index: its recordings come from entries.js (entries_script.h). With a
// search index of `fragments` key fragments (0: none), it also finds the text
// on screen: the list says how many fragments and how many moments a block.
std::string siteIndexPage(const std::vector<SiteEntry>& entries, std::uint32_t fragments);
std::string entryNav();
std::string entryAside(const SiteEntry& e);

// 0:42, 12:05, 1:02:03
std::string clockText(std::int64_t ms);
// 812 bytes, 14.2 KB, 3.4 MB
std::string sizeText(std::int64_t bytes);

}  // namespace rectool
