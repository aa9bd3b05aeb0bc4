#pragma once
// The sections menus' items, built once for both windows (the player window's
// popup menu and the control window's sections menu): one per section of a
// multi-section player, "n. caption", with the section in the item's data.
#include <functional>
#include <optional>

class QAction;
class QMenu;
namespace player {
class PlaybackCore;
}

namespace control {

// Adds an item per section of the core's recording to `menu` (none for a
// single-section player); `chosen` hears the item picked.
void addSectionItems(QMenu& menu, const player::PlaybackCore& core, std::function<void(QAction& item)> chosen);

// The section (from 0) an item of those stands for; none for any other item.
std::optional<int> sectionOf(const QAction& item);

}  // namespace control
