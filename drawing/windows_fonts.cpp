#include "drawing/windows_fonts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace drawing {
namespace {

bool isCjk(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x2E80) return true;
    return false;
}

// The table the browser player reads too (windows_fonts.json, built in as a
// resource).
const QJsonObject& faces() {
    static const QJsonObject table = [] {
        QFile file(QStringLiteral(":/fonts/windows_fonts.json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("faces")).toObject();
    }();
    return table;
}

QFont::StyleHint hintFor(const QString& generic) {
    if (generic == QStringLiteral("serif")) return QFont::Serif;
    if (generic == QStringLiteral("monospace")) return QFont::Monospace;
    return QFont::SansSerif;
}

}  // namespace

QFont windowsFont(const QString& face, int pointSize) {
    QJsonObject entry = faces().value(face.toLower()).toObject();
    if (entry.isEmpty())
        entry = faces().value(isCjk(face) ? QStringLiteral("宋体") : QStringLiteral("arial")).toObject();
    QStringList families{face};
    for (const QJsonValue& f : entry.value(QStringLiteral("families")).toArray())
        if (!families.contains(f.toString())) families << f.toString();
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hintFor(entry.value(QStringLiteral("generic")).toString()));
    if (pointSize > 0) font.setPointSize(pointSize);
    return font;
}

}  // namespace drawing
