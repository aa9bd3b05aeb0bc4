#include "tools/rectool/common/play_request.h"

#include "player/pace_options.h"

namespace rectool {

PlayRequest readPlayRequest(const Args& args) {
    PlayRequest q;
    q.file = args.onlyPositional("FILE");
    if (auto s = args.value("--section")) q.section = parseNumber(*s, "--section");
    if (auto range = args.value("--range")) {
        const auto colon = range->find(':');
        if (colon == std::string::npos) throw UsageError("--range takes A:B");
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

std::vector<rec::Section> chosenSections(const OpenRecording& r, const PlayRequest& q, WithoutSection without) {
    const int count = r.layout().sectionCount();
    std::vector<rec::Section> sections;
    if (q.section || without == WithoutSection::First) {
        sections.push_back(r.section(q.section.value_or(0)));
    } else {
        if (q.range && count > 1)
            throw UsageError("--range needs --section in a player of " + std::to_string(count) + " sections");
        if (auto problem = r.recording->problem()) throw FileError(*problem);
        for (int i = 0; i < count; ++i) sections.push_back(r.section(i));
    }
    if (q.range) {
        const auto [a, b] = *q.range;
        const std::int32_t frames = sections.front().header.frameCount;
        if (a < 0 || b < a || b >= frames)
            throw UsageError("--range " + std::to_string(a) + ":" + std::to_string(b) +
                             " is not inside 0:" + std::to_string(frames - 1));
    }
    return sections;
}

}  // namespace rectool
