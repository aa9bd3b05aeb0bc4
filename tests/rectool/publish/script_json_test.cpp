// JSON in the scripts and pages rectool writes: nothing that ends the element
// or a line of older JavaScript, the same value once parsed, UTF-8 where the
// page is UTF-8 and ASCII where it is windows-1252.
#include "tools/rectool/publish/script_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace rectool {
namespace {

const nlohmann::json kValue = {{"texts",
                                {{{"text", "</script><img src=x onerror=alert(1)><!-- & >"}},
                                 {{"text", "设置单元格格式 𠀋 é \u2028 \u2029"}},
                                 {{"text", "a\"b\\c\n\x01"}, {"start", 1.25}}}}};

void expectNothingUnsafe(const std::string& carried) {
    for (const char c : {'<', '>', '&'}) EXPECT_EQ(carried.find(c), std::string::npos) << c << " in " << carried;
    EXPECT_EQ(carried.find("\u2028"), std::string::npos);
    EXPECT_EQ(carried.find("\u2029"), std::string::npos);
}

TEST(ScriptJson, InAWindows1252PageIsAsciiWithoutMarkup) {
    const std::string carried = scriptJson(kValue.dump(), PageCharset::Windows1252);
    for (const char c : carried) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << carried;
    expectNothingUnsafe(carried);
    EXPECT_EQ(nlohmann::json::parse(carried), kValue);
}

TEST(ScriptJson, InAUtf8PageIsUtf8WithOnlyWhatThePageNeedsEscaped) {
    const std::string carried = scriptJson(kValue.dump(), PageCharset::Utf8);
    expectNothingUnsafe(carried);
    EXPECT_NE(carried.find("设置单元格格式 𠀋 é"), std::string::npos) << carried;  // three bytes a character
    EXPECT_EQ(nlohmann::json::parse(carried), kValue);

    // A string on its own, as the site's scripts write them; broken UTF-8 as U+FFFD.
    for (const std::string& text : {std::string("设置 \"<b>&</b>\" \\ \t\u2028\u2029\x7f"), std::string("a\x01z")}) {
        std::string literal;
        appendScriptString(literal, text);
        expectNothingUnsafe(literal);
        EXPECT_EQ(nlohmann::json::parse(literal), text) << literal;
    }
    std::string broken;
    appendScriptString(broken,
                       "a\xff\xe8\xae"
                       "b\xed\xa0\x80");  // a stray byte, a cut sequence, a surrogate
    EXPECT_EQ(nlohmann::json::parse(broken), "a\uFFFD\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD");  // a byte each
}

TEST(ScriptJson, RefusesWhatIsNotJson) {
    EXPECT_THROW(scriptJson("{\"texts\": [", PageCharset::Utf8), std::invalid_argument);
}

}  // namespace
}  // namespace rectool
