// Text lists, numbers, play ranges, play times and GB2312 texts.
#include <gtest/gtest.h>

#include "format/play_time.h"
#include "format/stream_header.h"
#include "format/text_encoding.h"
#include "format/text_list.h"

namespace rec {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, EndsLinesAtCrLfOrCrLfAndStopsAtNul) {
    // The case with a NUL gives its length, 10, because a string_view made from the bare literal
    // would end at the NUL and never show splitLines what follows it.
    struct Case {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"0\r\n160\r\n", {"0", "160"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\nb\n", {"a", "", "b"}},  // an empty line inside the text stays
        {"a\r\n\r\n", {"a", ""}},      // only the final break adds no line
        {std::string_view("7\r\n8\0\r\n9\r\n", 10), {"7", "8"}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(ParseInt, TakesWhatTheOriginalConversionTakes) {
    // Leading spaces, a sign and the hex prefixes $ and 0x are taken, so $1F is 16 + 15 = 31. A
    // trailing space, a prefix without digits or a value past 32 bits gives no number instead of a
    // partial or wrapped one.
    struct Case {
        std::string_view text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"160", 160},
        {"-5", -5},
        {"+7", 7},
        {"  12", 12},
        {"$1F", 31},
        {"0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", {}},
        {"12 ", {}},
        {"", {}},
        {"abc", {}},
        {"1.5", {}},
        {"-", {}},
        {"0x", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInt(c.text), c.value) << c.text;
}

TEST(PlayRange, ParsesTheCommandLineOption) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> range;
    } cases[] = {
        {"playfromto(5,20)", std::pair{5, 20}},
        {"  PlayFromTo(5,20)  ", std::pair{5, 20}},
        {"playfromto(5,20", std::pair{5, 20}},  // the closing parenthesis is optional
        {"playfromto(0,1)", std::pair{0, 1}},   // exactly 15 characters
        {"playfromto(0,320)", std::pair{0, 320}},
        {"playfromto(20,5)", {}},
        {"playfromto(-1,5)", {}},
        {"playfromto(5,321)", {}},  // the end must be a frame of the recording
        {"playfromto(5,5)", {}},
        {"playfromto(a,5)", {}},
        {"playfromto(5 20)", {}},
        {"playfrom(5,20)xx", {}},
        {"x playfromto(5,20)", {}},
        {"playfromto(1,2)", std::pair{1, 2}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // The second argument is the frame count. With 321 frames the last one is 320, so (0,320)
        // passes and (5,321) does not.
        auto r = parsePlayRange(c.text, 321);
        // Once both sides agree, a parsed range implies an expected one, so c.range can be
        // dereferenced below.
        ASSERT_EQ(r.has_value(), c.range.has_value()) << c.text;
        if (r) {
            EXPECT_EQ(std::pair(r->start, r->end), *c.range) << c.text;
        }
    }
}

// The arguments multiply to milliseconds and part seconds are dropped: 200 * 333 = 66600 ms is 66
// s, written 1:6. The last case reaches 80,000,000,000 ms, far beyond 32 bits.
TEST(FormatPlayTime, WritesMinutesAndSecondsWithoutLeadingZeros) {
    EXPECT_EQ(formatPlayTime(10, 333), "0:3");
    EXPECT_EQ(formatPlayTime(11, 333), "0:3");
    EXPECT_EQ(formatPlayTime(200, 333), "1:6");
    EXPECT_EQ(formatPlayTime(321, 333), "1:46");
    EXPECT_EQ(formatPlayTime(0, 333), "0:0");
    EXPECT_EQ(formatPlayTime(600, 100), "1:0");
    EXPECT_EQ(formatPlayTime(2000000, 40000), "1333333:20");  // no 32-bit wrap
}

TEST(TextEncoding, ConvertsGb2312BothWays) {
    const std::string gb = "\xD5\xFD\xD4\xDA\xB4\xF2\xBF\xAA";  // 正在打开
    EXPECT_EQ(gbToUtf8(gb), "正在打开");
    // The literal is split around the 2 because a hex escape takes in every hex digit that
    // follows, and \xDA2 would not fit a char.
    EXPECT_EQ(utf8ToGb("正在打开第2节"), gb + "\xB5\xDA"
                                              "2"
                                              "\xBD\xDA");
    EXPECT_EQ(gbToUtf8("ok\xFF"), "ok\xEF\xBF\xBD");  // a stray byte becomes U+FFFD
    // The text ends at the first NUL, so the c behind it is left out.
    const std::uint8_t field[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(fieldText(field), "ab");
}

}  // namespace
}  // namespace rec
