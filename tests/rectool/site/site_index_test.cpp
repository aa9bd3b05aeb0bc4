// The site's search index from run to run, through rectool site's own
// builder: lessons "as if read" (a file, its folder with a page and its
// texts, listed in the catalogue with their languages: unchanged files, so no
// recording is opened and no text read). A first run indexes them all; a run
// with nothing changed writes no fragment and no moment file (each is the
// old one's inode); a run that adds or removes a lesson writes only the
// fragments its keys fall in; holes past half the ids number the blocks
// afresh; --merge joins sites with their files gone; an old catalogue is read
// and its texts move to their folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "screen_text/text_json.h"
#include "tools/rectool/common/program_folder.h"
#include "tools/rectool/site/block_keys.h"
#include "tools/rectool/site/key_fragments.h"
#include "tools/rectool/site/postings_code.h"
#include "tools/rectool/site/search_keys.h"
#include "tools/rectool/site/site_builder.h"
#include "tools/rectool/site/site_catalogue.h"
#include "tools/rectool/site/site_entry.h"
#include "tools/rectool/site/site_pages.h"
#include "tools/rectool/site/survey.h"
#include "tools/rectool/site/text_fold.h"

namespace {

namespace fs = std::filesystem;
using rectool::SiteEntry;

constexpr const char* kLanguages = "eng+chi_sim";

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SiteIndex : public ::testing::Test {
protected:
    // The player's files the site copies, as an installed rectool finds them
    // beside it: stand-ins, so that these tests need no browser build.
    static void SetUpTestSuite() {
        const fs::path share = rectool::programFolder() / "../share/recplay";
        fs::create_directories(share);
        for (const char* name : {"recplay-player.js", "recplay-site.js", "recplay-site.css"})
            if (!fs::exists(share / name)) std::ofstream(share / name) << "/* " << name << " */\n";
    }

    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("site-index-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "lessons");
        fs::create_directories(dir_ / "other");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path site(const std::string& name = "site") const { return dir_ / name; }

    // A lesson as if the site had read it: `count` moments, one of the
    // phrases and a number each, in two sections.
    void addLesson(const std::string& name, const std::vector<std::string>& phrases, int count = 20,
                   const std::string& folder = "lessons", const std::string& siteName = "site") {
        const fs::path file = fs::canonical(dir_ / folder) / (name + ".exe");
        std::ofstream(file) << "a recording of " << name;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        SiteEntry e;
        e.path = file.string();
        e.file = name + ".exe";
        e.id = rectool::entryId(e.path);
        e.size = st.st_size;
        e.modifiedNs = rectool::modifiedNs(st);
        e.title = name;
        e.durationMs = 110000;
        e.width = 640;
        e.height = 400;
        e.sections = {{"第一节", 0, 60000}, {"two", 60000, 50000}};  // long enough for every text
        e.textLanguages = kLanguages;
        std::vector<screen_text::ScreenText> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back({i % 2,
                             i * 100,
                             i * 100 + 50,
                             phrases[static_cast<std::size_t>(i) % phrases.size()] + " " + std::to_string(i),
                             {0, 0, 10, 10}});
        rectool::SiteCatalogue c = rectool::readCatalogue(site(siteName).string(), false);
        const fs::path entryFolder = site(siteName) / rectool::entryFolder(e);
        fs::create_directories(entryFolder);
        std::ofstream(entryFolder / "index.html") << "<p>" << name << "</p>\n";
        std::ofstream(entryFolder / "texts.json") << screen_text::textsJsonText(texts, -1);
        c.entries.push_back(e);
        rectool::writeCatalogue(site(siteName).string(), c.entries, c.fragments);
    }

    void removeLesson(const std::string& name) { fs::remove(dir_ / "lessons" / (name + ".exe")); }

    rectool::SiteFigures build(const std::string& folder = "lessons", const std::string& siteName = "site") {
        rectool::SiteRequest q;
        q.folders = {(dir_ / folder).string()};
        q.out = site(siteName).string();
        q.jobs = 2;
        q.textLanguages = kLanguages;
        const std::atomic<bool> stop{false};
        return rectool::buildSite(q, {}, stop);
    }

    rectool::SiteCatalogue catalogue(const std::string& siteName = "site") const {
        return rectool::readCatalogue(site(siteName).string(), true);
    }

    // The inode of every fragment and moment file, by its path in the site.
    std::map<std::string, ino_t> indexFiles(const std::string& siteName = "site") const {
        std::map<std::string, ino_t> files;
        for (const auto& e : fs::recursive_directory_iterator(site(siteName))) {
            const std::string name = e.path().filename().string();
            const std::string relative = fs::relative(e.path(), site(siteName)).string();
            if (relative.rfind("search/k/", 0) == 0 || name.rfind("moments-", 0) == 0 || name == "texts.json") {
                struct stat st {};
                ::stat(e.path().c_str(), &st);
                files[relative] = st.st_ino;
            }
        }
        return files;
    }

    // The blocks a key is posted under.
    std::set<std::uint32_t> postings(const std::string& key, const std::string& siteName = "site") const {
        const std::uint32_t f = catalogue(siteName).fragments;
        const std::uint32_t n = rectool::fragmentOf(key, f);
        const std::string text = fileText(site(siteName) / rectool::kFragmentFolder / rectool::fragmentName(n));
        std::vector<std::uint32_t> ids;
        EXPECT_TRUE(rectool::readFragment(
            text, n, [&](std::string& k, std::string_view p) { return k != key || rectool::decodePostings(p, ids); }))
            << "fragment " << n;
        return {ids.begin(), ids.end()};
    }

    // The lessons (by title) a query's trigrams select, as the page finds
    // them, each then checked against its moments.
    std::set<std::string> found(const std::string& query, const std::string& siteName = "site") const {
        // Its trigrams, or one or two ideographs as they are.
        const std::u32string q = rectool::foldedText(query);
        std::vector<rectool::SearchKey> keys;
        if (q.size() < 3) keys.push_back(rectool::searchKey(q));
        else
            for (std::size_t i = 0; i + 3 <= q.size(); ++i) keys.push_back(rectool::searchKey(q.substr(i, 3)));
        std::set<std::uint32_t> blocks;
        bool first = true;
        for (const rectool::SearchKey k : keys) {
            const std::set<std::uint32_t> these = postings(rectool::keyUtf8(k), siteName);
            std::set<std::uint32_t> both;
            for (const std::uint32_t b : these)
                if (first || blocks.count(b)) both.insert(b);
            blocks = both;
            first = false;
        }
        std::set<std::string> titles;
        const std::string folded = rectool::foldedUtf8(query);
        for (const SiteEntry& e : catalogue(siteName).entries) {
            if (!e.blocks) continue;
            for (std::uint32_t n = 0; n < e.blocks->count; ++n) {
                if (!blocks.count(e.blocks->first + n)) continue;
                const auto moments = rectool::readMomentBlock(
                    fileText(site(siteName) / rectool::entryFolder(e) / rectool::momentBlockName(n)), e.id, n);
                EXPECT_TRUE(moments) << e.id << " " << n;
                for (const rectool::Moment& m : moments.value_or(std::vector<rectool::Moment>{}))
                    if (rectool::foldedUtf8(m.text).find(folded) != std::string::npos) titles.insert(e.title);
            }
        }
        return titles;
    }

    // The fragments the keys of a lesson's moments (as addLesson makes them) fall in.
    std::set<std::string> fragmentsOfLesson(const std::string& name, std::uint32_t f) const {
        std::set<std::string> names;
        for (const SiteEntry& e : catalogue().entries) {
            if (e.title != name) continue;
            for (std::uint32_t n = 0; n < e.blocks->count; ++n) {
                const auto moments = rectool::readMomentBlock(
                    fileText(site() / rectool::entryFolder(e) / rectool::momentBlockName(n)), e.id, n);
                for (const rectool::SearchKey k : rectool::blockKeys(*moments))
                    names.insert(std::string("search/k/") +
                                 rectool::fragmentName(rectool::fragmentOf(rectool::keyUtf8(k), f)));
            }
        }
        return names;
    }

    fs::path dir_;
};

const std::vector<std::string> kExcel = {"Format Cells", "设置单元格格式", "Paste Special"};
const std::vector<std::string> kWord = {"Insert Table", "插入图表", "Page Layout"};
const std::vector<std::string> kShell = {"user@host:~$ ls -l", "Total revenue", "数据透视表向导"};

TEST_F(SiteIndex, AFirstRunIndexesEveryLessonAndFindsItsMoments) {
    addLesson("excel", kExcel, 300);  // three blocks
    addLesson("word", kWord);
    addLesson("shell", kShell);
    const rectool::SiteFigures f = build();
    EXPECT_EQ(f.redone, 0);  // no file was read
    const rectool::SiteCatalogue c = catalogue();
    EXPECT_EQ(c.fragments, 16u);
    for (std::uint32_t n = 0; n < c.fragments; ++n)
        EXPECT_TRUE(fs::exists(site() / "search/k" / rectool::fragmentName(n))) << n;
    // Blocks numbered in the index's order (by title): excel, shell, word.
    std::map<std::string, rectool::BlockRange> blocks;
    for (const SiteEntry& e : c.entries) blocks[e.title] = e.blocks.value();
    EXPECT_EQ(blocks["excel"], (rectool::BlockRange{0, 3}));
    EXPECT_EQ(blocks["shell"], (rectool::BlockRange{3, 1}));
    EXPECT_EQ(blocks["word"], (rectool::BlockRange{4, 1}));

    EXPECT_EQ(found("format cel"), std::set<std::string>{"excel"});
    EXPECT_EQ(found("单元格"), std::set<std::string>{"excel"});
    EXPECT_EQ(found("TOTAL REVENUE"), std::set<std::string>{"shell"});
    EXPECT_EQ(found("merge cells"), std::set<std::string>{});
    EXPECT_EQ(postings("设"), (std::set<std::uint32_t>{0, 1, 2}));  // an ideograph alone is a key
    EXPECT_EQ(postings("图表"), std::set<std::uint32_t>{4});

    // What the page needs to start: on the list, and in each recording's data.
    const std::string index = fileText(site() / "index.html");
    EXPECT_NE(index.find("<ol id=\"entries\" class=\"entries\" data-fragments=\"16\" data-block-size=\"128\">"),
              std::string::npos);
    const std::string data = fileText(site() / "entries.js");
    const std::string prefix = "window.recplayEntries = ";
    ASSERT_EQ(data.rfind(prefix, 0), 0u);
    const auto listed = nlohmann::json::parse(data.substr(prefix.size(), data.size() - prefix.size() - 2));
    const auto excel = std::find_if(listed.begin(), listed.end(), [](const auto& d) { return d["title"] == "excel"; });
    ASSERT_NE(excel, listed.end());
    EXPECT_EQ((*excel)["blocks"], nlohmann::json({0, 3}));
    EXPECT_EQ((*excel)["captions"], nlohmann::json({"第一节", "two"}));
    EXPECT_NE(data.find("\"第一节\""), std::string::npos);  // UTF-8, not escaped
    EXPECT_EQ(index.find("recplay-texts.js"), std::string::npos);
    EXPECT_FALSE(fs::exists(site() / "recplay-texts.js"));
}

TEST_F(SiteIndex, ASecondRunWithNothingChangedWritesNoFragmentAndNoMomentFile) {
    addLesson("excel", kExcel, 300);
    addLesson("word", kWord);
    build();
    const auto before = indexFiles();
    ASSERT_EQ(before.size(), 16u + 4 + 2);  // fragments, moment blocks, texts
    build();
    EXPECT_EQ(indexFiles(), before);
    EXPECT_EQ(found("插入图表"), std::set<std::string>{"word"});
}

TEST_F(SiteIndex, ARunThatAddsALessonWritesOnlyTheFragmentsOfItsKeys) {
    addLesson("excel", kExcel, 300);
    addLesson("word", kWord);
    build();
    const auto before = indexFiles();
    addLesson("tiny", {"Undo"}, 1);  // "undoo": three keys
    build();
    const auto after = indexFiles();
    const rectool::SiteCatalogue c = catalogue();
    std::set<std::string> written;
    for (const auto& [name, inode] : after)
        if (!before.count(name) || before.at(name) != inode) written.insert(name);
    std::set<std::string> expected = fragmentsOfLesson("tiny", c.fragments);
    ASSERT_LE(expected.size(), 3u);
    const SiteEntry& tiny =
        *std::find_if(c.entries.begin(), c.entries.end(), [](const SiteEntry& e) { return e.title == "tiny"; });
    for (const char* name : {"moments-0.js", "texts.json"})
        expected.insert((fs::path(rectool::entryFolder(tiny)) / name).string());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(tiny.blocks, (rectool::BlockRange{4, 1}));  // after the largest in use
    EXPECT_EQ(found("undo"), std::set<std::string>{"tiny"});
    EXPECT_EQ(found("format cells"), std::set<std::string>{"excel"});
}

TEST_F(SiteIndex, RemovedLessonsLeaveHolesUntilTheyPassHalfTheIds) {
    addLesson("a", kExcel, 300);
    addLesson("b", {"Undo"}, 1);
    addLesson("c", kShell, 200);
    addLesson("d", {"Print Preview"}, 200);
    build();
    // b leaves: its keys' fragments are written, the others kept.
    const auto before = indexFiles();
    const std::set<std::string> ofB = fragmentsOfLesson("b", catalogue().fragments);
    removeLesson("b");
    build();
    for (const auto& [name, inode] : indexFiles())
        if (name.rfind("search/k/", 0) == 0) EXPECT_EQ(before.at(name) != inode, ofB.count(name) > 0) << name;
    EXPECT_EQ(found("undo"), std::set<std::string>{});
    EXPECT_EQ(postings("und").size(), 0u);
    std::map<std::string, rectool::BlockRange> blocks;
    for (const SiteEntry& e : catalogue().entries) blocks[e.title] = e.blocks.value();
    EXPECT_EQ(blocks, (std::map<std::string, rectool::BlockRange>{{"a", {0, 3}}, {"c", {4, 2}}, {"d", {6, 2}}}));

    // a leaves and e comes: 4 holes (0-3) for 5 in use: all numbered afresh.
    removeLesson("a");
    addLesson("e", {"Undo"}, 1);
    build();
    blocks.clear();
    for (const SiteEntry& e : catalogue().entries) blocks[e.title] = e.blocks.value();
    EXPECT_EQ(blocks, (std::map<std::string, rectool::BlockRange>{{"c", {0, 2}}, {"d", {2, 2}}, {"e", {4, 1}}}));
    EXPECT_EQ(found("print preview"), std::set<std::string>{"d"});
    EXPECT_EQ(postings("prl"), (std::set<std::uint32_t>{2, 3}));
    EXPECT_EQ(found("undo"), std::set<std::string>{"e"});
}

TEST_F(SiteIndex, ADamagedFragmentIsBuiltAgain) {
    addLesson("excel", kExcel, 300);
    build();
    // Cut short: the next run that changes it finds it so and builds afresh.
    const std::uint32_t n = rectool::fragmentOf("mat", 16);
    std::ofstream(site() / "search/k" / rectool::fragmentName(n)) << "recplaySearch.keys(" << n << ",{\"mat\":";
    addLesson("more", {"Format Painter"}, 1);
    build();
    EXPECT_EQ(found("format"), (std::set<std::string>{"excel", "more"}));
    EXPECT_EQ(found("单元格"), std::set<std::string>{"excel"});
}

TEST_F(SiteIndex, MergeJoinsTheSitesIndexesWithoutTheirRecordings) {
    addLesson("excel", kExcel, 300, "lessons", "one");
    addLesson("shell", kShell, 20, "lessons", "one");
    addLesson("word", kWord, 20, "other", "two");
    addLesson("more", {"Format Painter"}, 130, "other", "two");
    build("lessons", "one");
    build("other", "two");
    fs::remove_all(dir_ / "lessons");  // nothing of the recordings is read
    fs::remove_all(dir_ / "other");
    rectool::SiteMerge q{{site("one").string(), site("two").string()}, site("merged").string(), 2};
    const std::atomic<bool> stop{false};
    const rectool::SiteFigures f = rectool::mergeSites(q, stop);
    EXPECT_EQ(f.recordings, 4);
    std::map<std::string, rectool::BlockRange> blocks;
    for (const SiteEntry& e : catalogue("merged").entries) blocks[e.title] = e.blocks.value();
    // Each site's blocks after the sites' before it, in its own order.
    EXPECT_EQ(blocks, (std::map<std::string, rectool::BlockRange>{
                          {"excel", {0, 3}}, {"shell", {3, 1}}, {"more", {4, 2}}, {"word", {6, 1}}}));
    EXPECT_EQ(found("format", "merged"), (std::set<std::string>{"excel", "more"}));
    EXPECT_EQ(found("数据透视", "merged"), std::set<std::string>{"shell"});
    EXPECT_EQ(found("图表", "merged"), std::set<std::string>{"word"});
    EXPECT_EQ(postings("for", "merged"), (std::set<std::uint32_t>{0, 1, 2, 4, 5}));
}

TEST_F(SiteIndex, AnOldCatalogueIsReadAndItsTextsMoveToTheirFolders) {
    addLesson("excel", kExcel, 30);
    // As an older rectool wrote it: modifiedNs a number, the texts inside.
    nlohmann::json old = nlohmann::json::parse(fileText(site() / "catalogue.json"));
    nlohmann::json& e = old["entries"][0];
    const std::string id = e["id"];
    e["modifiedNs"] = std::stoll(e["modifiedNs"].get<std::string>());
    e["texts"] = nlohmann::json::parse(fileText(site() / "r" / id / "texts.json"))["texts"];
    fs::remove(site() / "r" / id / "texts.json");
    old["version"] = 1;
    std::ofstream(site() / "catalogue.json") << old.dump();

    EXPECT_EQ(build().redone, 0);  // its time read right: unchanged
    const nlohmann::json now = nlohmann::json::parse(fileText(site() / "catalogue.json"));
    EXPECT_FALSE(now["entries"][0].contains("texts"));
    EXPECT_TRUE(now["entries"][0]["modifiedNs"].is_string());
    EXPECT_EQ(now["entries"][0]["modifiedNs"], std::to_string(e["modifiedNs"].get<std::int64_t>()));
    EXPECT_EQ(nlohmann::json::parse(fileText(site() / "r" / id / "texts.json"))["texts"], e["texts"]);
    EXPECT_EQ(found("paste special"), std::set<std::string>{"excel"});
}

}  // namespace
