/*
 * Turns a lesson's texts into moments on its timeline and stores them as block scripts, which can
 * be read back. lessonMoments sorts them, momentBlock gives a view of one run of them, and
 * momentBlockScript and readMomentBlock write and parse the same form. The view points into the
 * moments vector, which must outlive it unchanged.
 */
#include "tools/rectool/site/moment_blocks.h"

#include <algorithm>
#include <tuple>

#include "tools/rectool/publish/script_json.h"
#include "tools/rectool/site/entry_timeline.h"
#include "tools/rectool/site/script_reader.h"

namespace rectool {

std::vector<Moment> lessonMoments(const std::vector<SiteSection>& sections,
                                  const std::vector<screen_text::ScreenText>& texts) {
    const player::Timeline timeline = entryTimeline(sections);
    std::vector<Moment> moments;
    moments.reserve(texts.size());
    for (const screen_text::ScreenText& t : texts)
        if (const auto ms = timeline.momentOf(t.section, t.startMs, t.endMs))
            moments.push_back({t.section, *ms, t.text});
    // Section and text break ties in time, so the result does not depend on the order in which the
    // texts came.
    std::sort(moments.begin(), moments.end(), [](const Moment& a, const Moment& b) {
        return std::tie(a.ms, a.section, a.text) < std::tie(b.ms, b.section, b.text);
    });
    return moments;
}

std::size_t blockCount(std::size_t moments) {
    // Rounds up: 0 moments need 0 blocks, kBlockSize need 1 and one more needs 2.
    return (moments + kBlockSize - 1) / kBlockSize;
}

std::span<const Moment> momentBlock(const std::vector<Moment>& moments, std::size_t n) {
    // n must be below blockCount: past the end, size() - start would wrap round. The last block
    // may be short.
    const std::size_t start = n * kBlockSize;
    return std::span<const Moment>(moments).subspan(start, std::min(kBlockSize, moments.size() - start));
}

std::string momentBlockName(std::size_t n) {
    return "moments-" + std::to_string(n) + ".js";
}

std::string momentBlockScript(const std::string& id, std::size_t n, std::span<const Moment> block) {
    std::string script = "recplaySearch.moments(";
    appendScriptString(script, id);
    script += "," + std::to_string(n) + ",[";
    for (std::size_t i = 0; i < block.size(); ++i) {
        script += i ? ",[" : "[";
        script += std::to_string(block[i].section) + "," + std::to_string(block[i].ms) + ",";
        appendScriptString(script, block[i].text);
        script += "]";
    }
    return script + "]);\n";
}

std::optional<std::vector<Moment>> readMomentBlock(std::string_view script, const std::string& id, std::size_t n) {
    ScriptReader r(script);
    std::string text;
    std::int64_t number = 0;
    // The id and number must match, so a block from another lesson or place is refused.
    if (!r.take("recplaySearch.moments(") || !r.string(text) || text != id || !r.take(",") || !r.number(number) ||
        number != static_cast<std::int64_t>(n) || !r.take(",["))
        return std::nullopt;
    std::vector<Moment> moments;
    while (!r.peek(']')) {
        if (!moments.empty() && !r.take(",")) return std::nullopt;
        Moment m;
        std::int64_t section = 0;
        if (!r.take("[") || !r.number(section) || section < 0 || section > INT32_MAX || !r.take(",") ||
            !r.number(m.ms) || !r.take(",") || !r.string(m.text) || !r.take("]"))
            return std::nullopt;
        // The range was checked above, so the cast loses nothing.
        m.section = static_cast<int>(section);
        moments.push_back(std::move(m));
    }
    if (!r.take("]);\n") || !r.atEnd()) return std::nullopt;
    return moments;
}

}  // namespace rectool
