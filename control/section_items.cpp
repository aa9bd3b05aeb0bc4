/*
 * Builds one numbered menu action per section and reads the index back from the action's data, so
 * a picked item identifies its section without its caption being parsed.
 */
#include "control/section_items.h"

#include <QAction>
#include <QMenu>

#include "player/playback_core.h"

namespace control {

void addSectionItems(QMenu& menu, const player::PlaybackCore& core, std::function<void(QAction& item)> chosen) {
    const player::PlaybackState s = core.state();
    if (!s.multiSection) return;
    for (int section = 0; section < s.sectionCount; ++section) {
        QAction* item = menu.addAction(
            QStringLiteral("%1. %2").arg(section + 1).arg(QString::fromStdString(core.sectionCaption(section))));
        item->setData(section);
        // The callback is copied because it runs after this function has returned; the connection
        // ends with the menu.
        QObject::connect(item, &QAction::triggered, &menu, [item, chosen] { chosen(*item); });
    }
}

std::optional<int> sectionOf(const QAction& item) {
    const QVariant data = item.data();
    // Without the type check, an item with no data would read as section 0.
    return data.typeId() == QMetaType::Int ? std::optional(data.toInt()) : std::nullopt;
}

}  // namespace control
