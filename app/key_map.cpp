/*
 * Reads the key table from the built-in JSON resource and finds the binding for a pressed key. The
 * table is read on the first call of windowKeys() and kept until the program ends, so the pointers
 * windowKeyFor() returns stay valid.
 */
#include "app/key_map.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>

namespace app {
namespace {

// A key named as the table names it, as Qt's key and the modifiers it asks for.
QKeyCombination keyNamed(const QString& name) {
    Qt::KeyboardModifiers modifiers;
    QString key = name;
    // The length test leaves a bare "Ctrl+" without a key from being cut to nothing.
    if (key.startsWith(QStringLiteral("Ctrl+")) && key.size() > 5) {
        modifiers = Qt::ControlModifier;
        key = key.mid(5);
    }
    // One character: Qt's key is its upper case (Qt::Key_Comma is ',').
    if (key.size() == 1) return QKeyCombination(modifiers, static_cast<Qt::Key>(key.at(0).toUpper().unicode()));
    // Qt's own names but for two the browser and the README spell out.
    if (key == QStringLiteral("PageUp")) key = QStringLiteral("PgUp");
    if (key == QStringLiteral("PageDown")) key = QStringLiteral("PgDown");
    const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
    // A name Qt cannot read becomes Key_unknown; its entry still stays in the list.
    return QKeyCombination(modifiers, sequence.isEmpty() ? Qt::Key_unknown : sequence[0].key());
}

// An entry without "in" applies everywhere; one with "in" must list "window".
bool takenByWindow(const QJsonObject& entry) {
    const QJsonValue in = entry.value(QStringLiteral("in"));
    return in.isUndefined() || in.toArray().contains(QStringLiteral("window"));
}

}  // namespace

const std::vector<KeyBinding>& windowKeys() {
    static const std::vector<KeyBinding> keys = [] {
        QFile file(QStringLiteral(":/keys/keys.json"));
        // If the resource cannot be read, the JSON is empty and so is the list: no key does
        // anything.
        file.open(QIODevice::ReadOnly);
        std::vector<KeyBinding> read;
        for (const QJsonValue& v :
             QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("keys")).toArray()) {
            const QJsonObject entry = v.toObject();
            if (!takenByWindow(entry)) continue;
            const QString name = entry.value(QStringLiteral("key")).toString();
            const QKeyCombination key = keyNamed(name);
            read.push_back(KeyBinding{name, key.key(), key.keyboardModifiers(),
                                      entry.value(QStringLiteral("command")).toString(),
                                      entry.value(QStringLiteral("repeats")).toBool()});
        }
        return read;
    }();
    return keys;
}

// The first match wins and extra modifiers are ignored. A plain F entry also matches Ctrl+F, so a
// Ctrl+F entry must stand before it in the table.
const KeyBinding* windowKeyFor(int key, Qt::KeyboardModifiers modifiers) {
    for (const KeyBinding& b : windowKeys())
        if (b.key == key && (modifiers & b.modifiers) == b.modifiers) return &b;
    return nullptr;
}

}  // namespace app
