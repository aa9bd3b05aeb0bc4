// The text on screen in a site: kept in the catalogue as read, handed to the
// index's script as text that cannot become markup or end the script, and
// read only where the recording plays.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/test_recordings.h"
#include "tools/rectool/site/entry_text.h"
#include "tools/rectool/site/site_entry.h"
#include "tools/rectool/site/site_text_script.h"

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

// The script's JSON, as the browser's JSON.parse gets it.
nlohmann::json scriptJson(const std::string& script) {
    const std::string head = "window.recplayTexts = JSON.parse('", tail = "');\n";
    EXPECT_EQ(script.rfind(head, 0), 0u);
    EXPECT_TRUE(script.size() > head.size() + tail.size() &&
                script.compare(script.size() - tail.size(), tail.size(), tail) == 0);
    const std::string literal = script.substr(head.size(), script.size() - head.size() - tail.size());
    std::string text;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        EXPECT_NE(literal[i], '\'') << "a quote ends the string early at " << i;
        text += literal[i] == '\\' ? literal[++i] : literal[i];
    }
    return nlohmann::json::parse(text);
}

TEST(SiteText, TheCatalogueKeepsTheTextsAndTheirLanguages) {
    const SiteEntry e = lessonEntry();
    const SiteEntry back = rectool::entryFromJson(nlohmann::json::parse(rectool::toJson(e).dump()));
    EXPECT_EQ(back.textLanguages, "eng+chi_sim");
    EXPECT_EQ(back.texts, e.texts);

    SiteEntry unread = e;  // read with --no-text, or before text was read
    unread.textLanguages.clear();
    unread.texts.clear();
    const nlohmann::json j = rectool::toJson(unread);
    EXPECT_FALSE(j.contains("texts"));
    EXPECT_TRUE(rectool::entryFromJson(j).textLanguages.empty());
}

TEST(SiteText, TheIndexScriptCarriesMomentsAsTextOnly) {
    SiteEntry none = lessonEntry();
    none.id = "no-text";
    none.texts.clear();
    const std::string script = rectool::siteTextScript({lessonEntry(), none});
    EXPECT_EQ(script.find('<'), std::string::npos);
    for (const char c : script) EXPECT_LT(static_cast<unsigned char>(c), 0x80);

    const nlohmann::json j = scriptJson(script);
    ASSERT_EQ(j.at("entries").size(), 1u);  // only recordings with text
    const nlohmann::json& e = j.at("entries").at(0);
    EXPECT_EQ(e.at("title"), "<b>Lesson</b>");
    EXPECT_EQ(e.at("captions"), nlohmann::json({"第一节", "第二节 '透视'"}));
    // [section, ms into the whole recording, text]
    EXPECT_EQ(e.at("moments").at(0), nlohmann::json({0, 500, "Format Cells"}));
    EXPECT_EQ(e.at("moments").at(1), nlohmann::json({1, 8000, "</script><img src=x onerror=alert(1)> \\ ' \""}));
}

TEST(SiteText, ASiteHasATextIndexWhenSomeRecordingWasReadForText) {
    SiteEntry unread = lessonEntry();
    unread.textLanguages.clear();
    EXPECT_FALSE(rectool::siteHasText({unread}));
    SiteEntry blank = lessonEntry();  // read, nothing on screen
    blank.texts.clear();
    EXPECT_TRUE(rectool::siteHasText({unread, blank}));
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
