/*
 * Reads what to play from parsed options, then checks it against an opened recording.
 * readPlayRequest looks only at the text, so the section number and range it returns may not exist
 * in the file. chosenSectionIndexes makes the checks that need the recording, and chosenSections
 * builds on it. Section numbers count within the file, while playRange counts among the chosen
 * sections.
 */
#include "tools/rectool/common/play_request.h"

#include <limits>

#include "player/pace_options.h"

namespace rectool {

PlayRequest readPlayRequest(const Args& args) {
    PlayRequest q;
    q.file = args.onlyPositional("FILE");
    if (auto s = args.value("--section")) q.section = parseNumber(*s, "--section");
    if (auto range = args.value("--range")) {
        const auto colon = range->find(':');
        if (colon == std::string::npos) throw UsageError("--range takes A:B");
        // Each side must be a whole number: 10:20 gives 10 and 20, while 10: and 1:2:3 are refused
        // by parseNumber.
        q.range = std::make_pair(parseNumber(range->substr(0, colon), "--range start"),
                                 parseNumber(range->substr(colon + 1), "--range end"));
    }
    if (auto speed = args.value("--speed")) {
        const auto rate = player::parseRate(*speed);
        if (!rate) throw UsageError("--speed takes a rate from 0.25 to 4 (such as 1.5), not '" + *speed + "'");
        q.rate = *rate;
    }
    if (auto limit = args.value("--idle-limit")) {
        const auto ms = player::parseIdleSeconds(*limit);
        if (!ms) throw UsageError("--idle-limit takes seconds from 0.1 to 3600 (such as 2), not '" + *limit + "'");
        q.idleLimitMs = *ms;
    }
    return q;
}

std::optional<player::PlayRange> PlayRequest::playRange() const {
    if (!range) return std::nullopt;
    // (B + 1 of the largest B stays a number: a range no section holds)
    const std::int32_t end =
        range->second < std::numeric_limits<std::int32_t>::max() ? range->second + 1 : range->second;
    // --range 10:20 becomes {0, 10, 21}, since B is inclusive on the command line and the end here
    // is exclusive.
    return player::PlayRange{0, range->first, end};
}

std::vector<int> chosenSectionIndexes(const OpenRecording& r, const PlayRequest& q, WithoutSection without) {
    const int count = r.layout().sectionCount();
    // A command of one section takes the first when none is named.
    const std::optional<int> named = without == WithoutSection::First ? q.section.value_or(0) : q.section;
    std::vector<int> sections;
    if (named) {
        // Called for its checks alone: it throws UsageError for a number the file does not have
        // and FileError for a section that does not read.
        r.section(*named);
        sections.push_back(*named);
    } else {
        if (q.range && !player::rangeSection(count, named))
            throw UsageError("--range needs --section in a player of " + std::to_string(count) + " sections");
        if (auto problem = r.recording->problem()) throw FileError(*problem);
        for (int i = 0; i < count; ++i) sections.push_back(i);
    }
    if (const auto range = q.playRange()) {
        // The range is measured against the first chosen section, the one playRange numbers 0. If
        // that has 100 frames, the message below gives the limits as 0:99, with the last frame
        // included as in the option.
        const std::int32_t frames = r.section(sections.front()).header.frameCount;
        if (!range->fits(frames))
            throw UsageError("--range " + std::to_string(q.range->first) + ":" + std::to_string(q.range->second) +
                             " is not inside 0:" + std::to_string(frames - 1));
    }
    return sections;
}

std::vector<rec::Section> chosenSections(const OpenRecording& r, const PlayRequest& q, WithoutSection without) {
    std::vector<rec::Section> sections;
    // r.section returns a reference, and push_back copies the section into the result.
    for (int i : chosenSectionIndexes(r, q, without)) sections.push_back(r.section(i));
    return sections;
}

}  // namespace rectool
