// The lines as Tesseract gives them, tidied and sorted out.
#include <gtest/gtest.h>

#include "screen_text/line_reader.h"
#include "screen_text/text_lines.h"

namespace {

TEST(TextLines, SpacesBetweenCjkCharactersGo) {
    // Between characters, a space goes only when both neighbours are CJK, the fullwidth comma
    // included, so the spaces around Excel stay. Each invalid UTF-8 byte becomes its own U+FFFD:
    // two in, two out.
    const std::pair<std::string, std::string> cases[] = {
        {"设 置 单 元 格 格 式\n", "设置单元格格式"},
        {"  Format Cells  ", "Format Cells"},
        {"打 开 Excel 文 件 ， 然 后", "打开 Excel 文件，然后"},
        {"A 中", "A 中"},
        {"bad \xFF\xFE byte", "bad \xEF\xBF\xBD\xEF\xBF\xBD byte"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(screen_text::tidyLine(in), out) << in;
}

TEST(TextLines, OnlyLinesWithALetterDigitOrIdeographAreText) {
    for (const char* yes : {"a", "7", "中", "É", "——x"}) EXPECT_TRUE(screen_text::hasReadableCharacter(yes)) << yes;
    // Punctuation, fullwidth or not, never counts, nor does a byte that is not valid UTF-8.
    for (const char* no : {"", "|", "— _ ~", "。，", "\xFF"}) EXPECT_FALSE(screen_text::hasReadableCharacter(no)) << no;
}

TEST(TextLines, LanguagesAndTheirPackages) {
    // Debian package names allow neither underscores nor capitals, hence the hyphen and the lower
    // case.
    EXPECT_EQ(screen_text::languagePackage("chi_sim"), "tesseract-ocr-chi-sim");
    EXPECT_EQ(screen_text::languagePackage("Eng"), "tesseract-ocr-eng");
    for (const char* yes : {"eng", "eng+chi_sim"}) EXPECT_TRUE(screen_text::validLanguages(yes)) << yes;
    // One empty part, as after the trailing plus, refuses the whole string.
    for (const char* no : {"", "eng+", "../x", "eng chi"}) EXPECT_FALSE(screen_text::validLanguages(no)) << no;
}

}  // namespace
