#include "drawing/windows_fonts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace drawing {
namespace {

// The table the browser player reads too (windows_fonts.json, built in as a
// resource): it decides every face, this only looks up.
const QJsonObject& table() {
    static const QJsonObject root = [] {
        QFile file(QStringLiteral(":/fonts/windows_fonts.json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return root;
}

// The table's entry for `face`, or the one its "unlisted" names for it.
QJsonObject entryFor(const QString& face) {
    const QJsonObject faces = table().value(QStringLiteral("faces")).toObject();
    const QJsonValue listed = faces.value(face.toLower());
    if (listed.isObject()) return listed.toObject();
    const QJsonObject unlisted = table().value(QStringLiteral("unlisted")).toObject();
    const uint cjkFrom = static_cast<uint>(unlisted.value(QStringLiteral("cjkFrom")).toInt());
    bool cjk = false;
    for (uint c : face.toUcs4()) cjk = cjk || c >= cjkFrom;
    return faces.value(unlisted.value(cjk ? QStringLiteral("cjk") : QStringLiteral("other")).toString()).toObject();
}

QFont::StyleHint hintFor(const QString& generic) {
    if (generic == QStringLiteral("serif")) return QFont::Serif;
    if (generic == QStringLiteral("monospace")) return QFont::Monospace;
    return QFont::SansSerif;
}

}  // namespace

QFont windowsFont(const QString& face, int pointSize) {
    const QJsonObject entry = entryFor(face);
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
