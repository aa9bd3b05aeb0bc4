// The text on screen in a site: the catalogue keeps the languages it was
// read in and its blocks' ids (the texts themselves go to the lesson's
// folder; an old catalogue's are read), and only what plays is read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "screen_text/text_json.h"
#include "tests/support/test_recordings.h"
#include "tools/rectool/site/entry_text.h"
#include "tools/rectool/site/site_entry.h"

namespace {

using rectool::SiteEntry;
using screen_text::ScreenText;

SiteEntry lessonEntry() {
    SiteEntry e;
    e.id = "lesson-0123456789ab";
    e.path = "/archive/lesson.exe";
    e.file = "lesson.exe";
    e.title = "<b>Lesson</b>";
    e.sections = {{"第一节", 0, 6000}, {"第二节 '透视'", 6000, 5000}};
    e.textLanguages = "eng+chi_sim";
    e.texts = {{0, 500, 4000, "Format Cells", {10, 20, 90, 14}},
               {1, 2000, 5000, "</script><img src=x onerror=alert(1)> \\ ' \"", {0, 0, 5, 5}}};
    return e;
}

TEST(SiteText, TheCatalogueKeepsTheLanguagesAndBlocksTheTextsGoToTheirFolder) {
    SiteEntry e = lessonEntry();
    e.modifiedNs = 1712345678123456789;  // past 2^53
    e.blocks = rectool::BlockRange{7, 3};
    const nlohmann::json j = rectool::toJson(e);
    EXPECT_FALSE(j.contains("texts"));
    EXPECT_EQ(j.at("modifiedNs"), "1712345678123456789");
    EXPECT_EQ(j.at("blocks"), nlohmann::json({7, 3}));
    const SiteEntry back = rectool::entryFromJson(nlohmann::json::parse(j.dump()));
    EXPECT_EQ(back.modifiedNs, e.modifiedNs);
    EXPECT_EQ(back.textLanguages, "eng+chi_sim");
    EXPECT_EQ(back.blocks, e.blocks);
    EXPECT_TRUE(back.texts.empty());

    // The old form: the time a number, the texts inside (to be written out).
    nlohmann::json old = j;
    old["modifiedNs"] = 1712345678123456789;
    old.erase("blocks");
    old["texts"] = screen_text::textsJson(e.texts).at("texts");
    const SiteEntry read = rectool::entryFromJson(old);
    EXPECT_EQ(read.modifiedNs, e.modifiedNs);
    EXPECT_EQ(read.texts, e.texts);
    EXPECT_TRUE(read.textsToWrite && read.needsIndexing());

    for (const char* bad : {"", "12x", " 12", "+12", "99999999999999999999"}) {
        nlohmann::json wrong = j;
        wrong["modifiedNs"] = bad;
        EXPECT_THROW(rectool::entryFromJson(wrong), nlohmann::json::exception) << bad;
    }

    SiteEntry unread = e;  // read with --no-text, or before text was read
    unread.textLanguages.clear();
    unread.blocks.reset();
    const nlohmann::json none = rectool::toJson(unread);
    EXPECT_FALSE(none.contains("textLanguages") || none.contains("blocks"));
    EXPECT_FALSE(rectool::entryFromJson(none).needsIndexing());
}

// Three sections of 3, 4 and 5 frames of 100 ms: they start at 0, 300 and
// 700 ms.
TEST(SiteText, OnlyWhatPlaysIsRead) {
    const auto recording = rec::testing::opened(rec::testing::threeSectionPlayer(0));
    SiteEntry e;
    e.sections = {{"one", 0, 300}, {"two", 300, 400}, {"three", 700, 500}};
    using Parts = std::vector<std::pair<int, int>>;
    const struct {
        std::int64_t playsUntilMs;
        Parts parts;  // section, frames
    } cases[] = {
        {-1, {{0, 3}, {1, 4}, {2, 5}}},  // plays whole
        {500, {{0, 3}, {1, 2}}},         // fails at the third frame of section 1
        {300, {{0, 3}}},                 // at the first of section 1
        {100, {{0, 1}}},
    };
    for (const auto& c : cases) {
        e.playsUntilMs = c.playsUntilMs;
        const rectool::EntryText text(recording, e);
        Parts parts;
        for (const auto& p : text.parts()) parts.emplace_back(p.section, p.frames);
        EXPECT_EQ(parts, c.parts) << c.playsUntilMs;
    }
}

}  // namespace
