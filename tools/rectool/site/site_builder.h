#pragma once
// rectool site: a static web site of every recording found under some
// folders. Each recording gets a page of its own that plays it (the page
// carries the file; the player's script is written once, beside the index),
// with its poster (the representative picture) and, when asked, an MP4. The
// text on its screen is read, for the index's search (search_index.h) and the
// page's find field. The catalogue (catalogue.json) remembers what each file was, so a
// second run redoes only new or changed files (by size and modification time)
// and drops those that went away; an unchanged file whose text was not read,
// or in other languages, has only its text read and its page written again.
// The new site is built beside the old one and put in its place only when
// complete: an interrupted run leaves the old site as it was.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/rectool/site/site_shard.h"

namespace rectool {

struct SiteRequest {
    std::vector<std::string> folders;
    std::string out;
    int jobs = 1;
    bool mp4 = false;
    // Tesseract's languages to read the text in; empty: no text, no text index.
    std::string textLanguages;
    Shard shard;  // only the files of this share
};

struct SiteMerge {
    std::vector<std::string> sites;
    std::string out;
    int jobs = 1;  // threads joining the search indexes
};

struct SiteFigures {
    int recordings = 0;  // listed, damaged ones included
    int damaged = 0;
    int redone = 0;    // recordings read and written on this run
    int textRead = 0;  // recordings whose text was read on this run
    int removed = 0;   // listed before, gone now
};

struct SiteProgressReport {
    int done = 0, total = 0;  // files
    std::string path;         // the last file done, empty before the first
    // The text's frames read, of those known to be read so far (more are
    // known as the files are surveyed).
    std::int64_t textFramesRead = 0, textFrames = 0;
};

// After each file and each frame of text read, one call at a time.
using SiteProgress = std::function<void(const SiteProgressReport&)>;

// Throws FileError for an output that cannot be written or a folder that is
// not a site of ours (nothing in it is touched), UsageError for folders that
// do not exist, screen_text::MissingLanguage before anything is written, and
// Interrupted (errors.h) when `stop` became true.
SiteFigures buildSite(const SiteRequest& request, const SiteProgress& progress, const std::atomic<bool>& stop);
SiteFigures mergeSites(const SiteMerge& request, const std::atomic<bool>& stop);

}  // namespace rectool
