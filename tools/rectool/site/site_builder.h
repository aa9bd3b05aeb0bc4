#pragma once
// rectool site: a static web site of every recording found under some
// folders. Each recording gets a page of its own that plays it (the page
// carries the file; the player's script is written once, beside the index),
// with its poster (the representative picture) and, when asked, an MP4. The
// catalogue (catalogue.json) remembers what each file was, so a second run
// redoes only new or changed files (by size and modification time) and drops
// those that went away. The new site is built beside the old one and put in
// its place only when complete: an interrupted run leaves the old site as it
// was.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace rectool {

struct SiteRequest {
    std::vector<std::string> folders;
    std::string out;
    int jobs = 1;
    bool mp4 = false;
};

struct SiteMerge {
    std::vector<std::string> sites;
    std::string out;
};

struct SiteFigures {
    int recordings = 0;  // listed, damaged ones included
    int damaged = 0;
    int redone = 0;   // recordings read and written on this run
    int removed = 0;  // listed before, gone now
};

// After each file: how many are done of how many, and its path.
using SiteProgress = std::function<void(int done, int total, const std::string& path)>;

// Throws FileError for an output that cannot be written or a folder that is
// not a site of ours (nothing in it is touched), UsageError for folders that
// do not exist, and Interrupted (errors.h) when `stop` became true.
SiteFigures buildSite(const SiteRequest& request, const SiteProgress& progress, const std::atomic<bool>& stop);
SiteFigures mergeSites(const SiteMerge& request, const std::atomic<bool>& stop);

}  // namespace rectool
