/*
 * Gathers the search keys of blocks of moments, either from moments in memory or from a lesson's
 * written files. The second reads each block back and passes it to the first, so both give the
 * same keys for the same moments.
 */
#include "tools/rectool/site/block_keys.h"

#include <algorithm>
#include <filesystem>

#include "tools/rectool/site/site_files.h"
#include "tools/rectool/site/site_pages.h"
#include "tools/rectool/site/text_fold.h"

namespace rectool {

std::vector<SearchKey> blockKeys(std::span<const Moment> block) {
    std::vector<SearchKey> keys;
    for (const Moment& m : block) appendTextKeys(foldedText(m.text), keys);
    std::sort(keys.begin(), keys.end());
    // unique drops only neighbours that are equal, so the sort has to come first.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::optional<std::vector<std::vector<SearchKey>>> lessonBlockKeys(const std::string& site, const SiteEntry& e) {
    std::vector<std::vector<SearchKey>> keys;
    const std::uint32_t count = e.blocks ? e.blocks->count : 0;
    const std::filesystem::path folder = std::filesystem::path(site) / entryFolder(e);
    for (std::uint32_t n = 0; n < count; ++n) {
        const auto text = readSiteFile((folder / momentBlockName(n)).string());
        const auto moments = text ? readMomentBlock(*text, e.id, n) : std::nullopt;
        // One bad block gives up the whole lesson, as the result's positions stand for block
        // numbers. A lesson without blocks gives an empty list instead.
        if (!moments) return std::nullopt;
        keys.push_back(blockKeys(*moments));
    }
    return keys;
}

}  // namespace rectool
