// Windows face names resolve to installed faces of the same kind, from the
// table the browser player reads too (its own test checks the page's side).
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QStringList>

#include "drawing/windows_fonts.h"

namespace {

TEST(WindowsFonts, EachKindResolvesToAnInstalledFaceOfThatKind) {
    struct Case {
        const char* face;
        const char* family;  // what the install script brings
    };
    const Case cases[] = {
        {"宋体", "AR PL UMing CN"},      {"新宋体", "AR PL UMing CN"},
        {"黑体", "WenQuanYi Zen Hei"},   {"楷体_GB2312", "AR PL UKai CN"},
        {"楷体", "AR PL UKai CN"},       {"隶书", "AR PL UMing CN"},  // a CJK name the table does not know
        {"SimHei", "WenQuanYi Zen Hei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(QFontInfo(drawing::windowsFont(QString::fromUtf8(c.face))).family(), QString::fromUtf8(c.family));
    }
    const QFont arial = drawing::windowsFont(QStringLiteral("Arial"));
    EXPECT_EQ(arial.families().value(0), QStringLiteral("Arial"));
    EXPECT_EQ(arial.styleHint(), QFont::SansSerif);
    EXPECT_EQ(drawing::windowsFont(QStringLiteral("Courier New")).styleHint(), QFont::Monospace);
}

}  // namespace
