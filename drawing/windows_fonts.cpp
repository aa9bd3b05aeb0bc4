#include "windows_fonts.h"

#include <QStringList>

namespace recplatform {
namespace {

bool isCjk(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x2E80) return true;
    return false;
}

}  // namespace

QFont windowsFont(const QString& face, int pointSize) {
    // The serif CJK faces carry the Song (Ming) style of 宋体; the install
    // script brings AR PL UMing.
    static const QStringList song = {"SimSun",
                                     "NSimSun",
                                     "AR PL UMing CN",
                                     "AR PL UMing TW",
                                     "Noto Serif CJK SC",
                                     "Source Han Serif SC",
                                     "WenQuanYi Zen Hei",
                                     "Noto Sans CJK SC"};
    static const QStringList sans = {"Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans CJK SC", "AR PL UMing CN"};
    QStringList families{face};
    families << (isCjk(face) || face.compare("SimSun", Qt::CaseInsensitive) == 0 ? song : sans);
    QFont font;
    font.setFamilies(families);
    if (pointSize > 0) font.setPointSize(pointSize);
    return font;
}

}  // namespace recplatform
