// The whole lines a changed part of a picture touches, on text drawn by QtGui.
#include <gtest/gtest.h>

#include "screen_text/whole_lines.h"
#include "tests/screen_text/text_pictures.h"

namespace {

TEST(WholeLines, APartOfALineIsWidenedToTheLineAlone) {
    using rec::testing::Label;
    // Two lines 22 px apart; a clock far to the right on the first; an
    // ideograph of strokes with gaps between them (三) and one with a dot
    // above (i) on lines of their own.
    const rec::Image picture =
        rec::testing::pictureWithText(640, 160,
                                      {{QStringLiteral("user@host:~$ ./report.sh --month may"), 10, 10, 14},
                                       {QStringLiteral("12:00:05"), 560, 10, 14},
                                       {QStringLiteral("notes.txt  report.sh"), 10, 32, 14},
                                       {QStringLiteral("三"), 10, 70, 16, QStringLiteral("WenQuanYi Zen Hei")},
                                       {QStringLiteral("i"), 10, 110, 14}});
    struct Case {
        const char* what;
        rec::Rect changed;
        int lines;
        int left, right;  // of the first line: where its ink begins and ends, roughly
    };
    const Case cases[] = {
        {"the tail of a typed line", {200, 10, 60, 14}, 1, 10, 280},
        {"its first letters", {10, 12, 16, 8}, 1, 10, 280},
        {"the line below", {40, 34, 20, 10}, 1, 10, 150},
        {"an ideograph of strokes", {10, 76, 8, 4}, 1, 10, 26},
        {"a letter with a dot", {10, 110, 8, 16}, 1, 10, 16},
        {"nothing drawn", {300, 130, 40, 20}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = screen_text::wholeLines(picture, c.changed);
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
        if (lines.empty()) continue;
        EXPECT_NEAR(lines[0].x, c.left, 3);
        EXPECT_NEAR(lines[0].right(), c.right, 12);
        EXPECT_LT(lines[0].right(), 500);  // the clock is not on the line
        EXPECT_LT(lines[0].height, 22);    // nor is the line below or above
    }
}

}  // namespace
