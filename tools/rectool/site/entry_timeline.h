#pragma once
// The timeline of a site's recording, as its page plays it (the whole
// recording, every section, at its own time: the page's ?t= and the search's
// moments count in it): from the recording when it is surveyed, and from what
// the catalogue keeps of its sections when its moments are cut into blocks,
// so both count time by the player's own rules.
#include <vector>

#include "player/timeline.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

player::Timeline entryTimeline(const rec::Recording& recording);
player::Timeline entryTimeline(const std::vector<SiteSection>& sections);

// Section s of `timeline` as the catalogue keeps it.
SiteSection siteSection(const player::Timeline& timeline, int s, std::string caption);

}  // namespace rectool
