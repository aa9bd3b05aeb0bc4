#pragma once
// A lesson's moments (each text read off its screen, at its time into the
// whole recording) cut into blocks, each a script in the lesson's folder that
// the index page loads when a search's keys point at it:
//   r/ID/moments-N.js: recplaySearch.moments("ID",N,[[section,ms,"text"],...]);
// UTF-8, written as JSON with '<', '>', '&', U+2028 and U+2029 escaped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen_text/screen_text.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

inline constexpr std::size_t kBlockSize = 128;  // moments a block at most

struct Moment {
    int section = 0;
    std::int64_t ms = 0;  // into the whole recording
    std::string text;

    bool operator==(const Moment&) const = default;
};

// Every text of the sections the entry lists that is on screen while its page
// plays, at its time in the entry's timeline, ordered by (ms, section, text).
std::vector<Moment> lessonMoments(const std::vector<SiteSection>& sections,
                                  const std::vector<screen_text::ScreenText>& texts);

std::size_t blockCount(std::size_t moments);
// The moments of block `n` of them.
std::span<const Moment> momentBlock(const std::vector<Moment>& moments, std::size_t n);

std::string momentBlockName(std::size_t n);  // moments-N.js
std::string momentBlockScript(const std::string& id, std::size_t n, std::span<const Moment> block);
// The moments of such a script, when it is one of lesson `id`'s block `n`.
std::optional<std::vector<Moment>> readMomentBlock(std::string_view script, const std::string& id, std::size_t n);

}  // namespace rectool
