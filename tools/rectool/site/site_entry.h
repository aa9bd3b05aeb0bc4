#pragma once
// One recording of an archive site, as its catalogue (catalogue.json) keeps
// it: where the file was and what it was when read (to tell on the next run
// whether it changed), what the index shows of it, the languages its text was
// read in and the ids of its moments' blocks in the search index. The text
// itself is in its folder (r/ID/texts.json), not in the catalogue.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screen_text/screen_text.h"

namespace rectool {

// A section as the timeline has it (entry_timeline.h): where it starts in
// the whole recording, how long it plays, and its frames and their interval.
struct SiteSection {
    std::string caption;
    std::int64_t startMs = 0, durationMs = 0;
    std::int32_t frames = 0, intervalMs = 0;  // 0: a catalogue of the old form, which had no shape
};

// The ids a lesson's blocks of moments have in the site's search index:
// first .. first + count - 1.
struct BlockRange {
    std::uint32_t first = 0, count = 0;

    std::uint32_t end() const { return first + count; }
    bool operator==(const BlockRange&) const = default;
};

struct SiteEntry {
    std::string id;    // its folder under r/, from its path: stable from run to run
    std::string path;  // absolute
    std::string file;  // the file's name
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;  // the file's modification time
    std::string reason;           // a damaged recording's one line; empty when it plays
    // A recording whose frame records fail part way: how far it plays (its
    // page plays it up to there, then says why); -1 when it plays whole or
    // not at all.
    std::int64_t playsUntilMs = -1;
    std::string title;
    std::int64_t durationMs = 0;
    int width = 0, height = 0;
    bool sound = false;
    bool mp4 = false;  // an MP4 beside its page
    std::vector<SiteSection> sections;
    // The languages its text was read in (Tesseract's, such as eng+chi_sim);
    // empty when it was not read.
    std::string textLanguages;
    // Its blocks in the index; none while its text is not yet indexed.
    std::optional<BlockRange> blocks;
    // The texts just read (or from a catalogue of the old form, which held
    // them), not yet written to its folder; empty otherwise. Of the sections
    // that play, times from each one's start.
    std::vector<screen_text::ScreenText> texts;
    bool textsToWrite = false;

    bool damaged() const { return !reason.empty(); }
    bool hasPage() const { return !damaged() || playsUntilMs > 0; }
    // Read for text, its moments not yet in the index.
    bool needsIndexing() const { return !textLanguages.empty() && !blocks; }
};

nlohmann::json toJson(const SiteEntry& e);
// Reads the old form too: modifiedNs a number, and the texts inside (they
// come as texts to write).
SiteEntry entryFromJson(const nlohmann::json& j);  // throws nlohmann::json::exception

// The id of the file at `path`: its name made safe for a folder, and a hash of
// the whole path so that files of the same name differ.
std::string entryId(const std::string& path);

}  // namespace rectool
