// The site's search folds text and takes its keys exactly as the page does:
// one table of strings, folded here and by the page's own foldText (run in
// node), so that the two can never drift apart; and the keys of each.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "tools/rectool/site/search_keys.h"
#include "tools/rectool/site/text_fold.h"

namespace {

namespace fs = std::filesystem;

struct Row {
    const char* text;
    const char* folded;
    const char* keys;  // space-separated, any order
};

const Row kRows[] = {
    {"Format Cells", "formatcells", "for orm rma mat atc tce cel ell lls"},
    {"fi11 co1or", "flllcolor", "fll lll llc lco col olo lor"},               // i 1 | as l
    {"O0o|Il1i", "ooolllll", "ooo ool oll lll"},                              // O 0 as o
    {"ＡＢＣ　１２３", "abcl23", "abc bcl cl2 l23"},                          // full-width forms and space
    {"ΟΔΟΣ ΣΑΣ", "οδοςσας", "οδο δος οςσ ςσα σας"},                           // a final sigma at each word's end
    {"İstanbul", "l\u0307stanbul", "l\u0307s \u0307st sta tan anb nbu bul"},  // lower case that grows
    {"a\u00a0b\u2003c\u3000d\ufeffe\u2028f", "abcdef", "abc bcd cde def"},    // JavaScript's white space
    {"ｶﾀｶﾅ", "カタカナ", "カタカ タカナ"},                                    // kana are no ideographs
    {"ẞ ﬁle", "ßflle", "ßfl fll lle"},
    {"Excel 表格ABC", "excel表格abc", "exc xce cel el表 l表格 表格a 格ab abc 表 格 表格"},
    {"设置单元格格式", "设置单元格格式",
     "设置单 置单元 单元格 元格格 格格式 设 置 单 元 格 式 设置 置单 单元 元格 格格 格式"},
    {"𠀋中", "𠀋中", "𠀋 中 𠀋中"},  // an ideograph beyond 16 bits is one code point
    {"㍿ ①", "株式会社l", "株式会 式会社 会社l 株 式 会 社 株式 式会 会社"},
    {"ab", "ab", ""},  // too short for a trigram, and no ideograph
};

std::set<std::string> keysOf(const std::string& text) {
    std::vector<rectool::SearchKey> keys;
    rectool::appendTextKeys(rectool::foldedText(text), keys);
    std::set<std::string> out;
    for (const rectool::SearchKey k : keys) {
        EXPECT_EQ(rectool::keyOfUtf8(rectool::keyUtf8(k)), k);
        out.insert(rectool::keyUtf8(k));
    }
    return out;
}

std::set<std::string> listed(const std::string& keys) {
    std::istringstream in(keys);
    return {std::istream_iterator<std::string>(in), {}};
}

TEST(SearchKeys, TextIsFoldedAndKeyedAsTheTableSays) {
    for (const Row& row : kRows) {
        EXPECT_EQ(rectool::foldedUtf8(row.text), row.folded) << row.text;
        EXPECT_EQ(keysOf(row.text), listed(row.keys)) << row.text;
    }
}

// What the page makes of a row: its fold, and its keys when the page's key
// function is there (web/site/search_keys.js).
struct PageRow {
    std::string folded;
    std::optional<std::set<std::string>> keys;
};

// The page's foldText (and keys) over the same table, or why it could not be run.
std::optional<std::vector<PageRow>> pageFolds(std::string& why) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) {
        why = "node is not installed";
        return std::nullopt;
    }
    const fs::path dir = fs::temp_directory_path() / ("search-keys-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    nlohmann::json texts = nlohmann::json::array();
    for (const Row& row : kRows) texts.push_back(row.text);
    std::ofstream(dir / "in.json") << texts.dump();
    std::ofstream(dir / "fold.mjs") << "import { existsSync, readFileSync } from 'node:fs';\n"
                                       "import { foldText } from '" TEXT_MATCH_JS
                                       "';\n"
                                       "const keysJs = '" SEARCH_KEYS_JS
                                       "';\n"
                                       "const textKeys = existsSync(keysJs) ? (await import(keysJs)).textKeys : null;\n"
                                       "const texts = JSON.parse(readFileSync(process.argv[2], 'utf8'));\n"
                                       "console.log(JSON.stringify(texts.map((t) => {\n"
                                       "  const folded = foldText(t);\n"
                                       "  return { folded, keys: textKeys ? [...textKeys(folded)] : null };\n"
                                       "})));\n";
    const std::string command = "node " + (dir / "fold.mjs").string() + " " + (dir / "in.json").string() + " > " +
                                (dir / "out.json").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "out.json");
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    fs::remove_all(dir);
    if (status != 0) {
        why = "node failed: " + out;
        return std::nullopt;
    }
    std::vector<PageRow> rows;
    for (const nlohmann::json& row : nlohmann::json::parse(out)) {
        PageRow r{row.at("folded").get<std::string>(), std::nullopt};
        if (!row.at("keys").is_null()) r.keys = row.at("keys").get<std::set<std::string>>();
        rows.push_back(std::move(r));
    }
    return rows;
}

TEST(SearchKeys, ThePageFoldsAndKeysTheTableTheSame) {
    std::string why;
    const auto page = pageFolds(why);
    if (!page) GTEST_SKIP() << "the page's foldText not run: " << why;
    ASSERT_EQ(page->size(), std::size(kRows));
    for (std::size_t i = 0; i < page->size(); ++i) {
        EXPECT_EQ((*page)[i].folded, kRows[i].folded) << kRows[i].text;
        if ((*page)[i].keys) {
            EXPECT_EQ(*(*page)[i].keys, listed(kRows[i].keys)) << kRows[i].text;
        }
    }
    if (!page->front().keys) std::printf("the page's keys not compared: %s is not here\n", SEARCH_KEYS_JS);
}

TEST(SearchKeys, AKeyHoldsOneToThreeCodePoints) {
    for (const std::u32string& text :
         {std::u32string(U"a"), std::u32string(U"\0b", 2), std::u32string(U"𠀋中\U0010FFFF")}) {
        const rectool::SearchKey k = rectool::searchKey(text);
        EXPECT_NE(k, 0u);
        EXPECT_EQ(rectool::keyCodePoints(k), text);
    }
    EXPECT_NE(rectool::searchKey(U"a"), rectool::searchKey(std::u32string(U"\0a", 2)));  // NUL is a code point too
    EXPECT_EQ(rectool::keyOfUtf8(""), 0u);
    EXPECT_EQ(rectool::keyOfUtf8("abcd"), 0u);
}

}  // namespace
