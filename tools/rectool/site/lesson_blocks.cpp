/*
 * Writes one lesson's texts and moment blocks into its folder. The texts come from the entry or
 * from the texts.json written earlier; they are turned into sorted moments, cut into blocks and
 * counted in e.blocks. A text file that cannot be read or parsed ends the work before the old
 * blocks are touched.
 */
#include "tools/rectool/site/lesson_blocks.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "screen_text/text_json.h"
#include "tools/rectool/site/moment_blocks.h"
#include "tools/rectool/site/site_files.h"
#include "tools/rectool/site/site_pages.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

void removeOldBlocks(const fs::path& folder) {
    std::error_code ec;
    // The paths are gathered first, so no file is removed while the folder is still being walked.
    std::vector<fs::path> old;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("moments-", 0) == 0) old.push_back(it->path());
    for (const fs::path& p : old) fs::remove(p, ec);
}

}  // namespace

void writeLessonBlocks(SiteEntry& e, const std::string& site) {
    const fs::path folder = fs::path(site) / entryFolder(e);
    fs::create_directories(folder);
    std::vector<screen_text::ScreenText> texts;
    if (e.textsToWrite) {
        texts = std::move(e.texts);
        writeSiteFile((folder / kTextsFile).string(), screen_text::textsJsonText(texts, -1) + "\n");
    } else {
        try {
            const auto json = readSiteFile((folder / kTextsFile).string());
            if (!json) throw std::runtime_error("missing");
            texts = screen_text::textsFromJson(nlohmann::json::parse(*json));
        } catch (const std::exception&) {
            e.textLanguages.clear();
            e.blocks.reset();
            return;
        }
    }
    e.texts.clear();
    e.textsToWrite = false;
    // With five old blocks and three new ones, moments-3.js and moments-4.js would otherwise stay
    // behind.
    removeOldBlocks(folder);
    const std::vector<Moment> moments = lessonMoments(e.sections, texts);
    const std::size_t count = blockCount(moments.size());
    for (std::size_t n = 0; n < count; ++n)
        writeSiteFile((folder / momentBlockName(n)).string(), momentBlockScript(e.id, n, momentBlock(moments, n)));
    // With no moments the range is still set, with a count of 0, unlike the reset on damage above.
    e.blocks = BlockRange{0, static_cast<std::uint32_t>(count)};
}

}  // namespace rectool
