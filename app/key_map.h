#pragma once
// The player window's keys, from the table the browser player reads too
// (player/keys.json, built in as a resource): which key runs which command.
// The window maps each command's name to its handler (menu_commands.cpp).
#include <QString>
#include <Qt>
#include <vector>

namespace app {

struct KeyBinding {
    QString name;                     // as the table and the README name it ("Space", "PageUp", ",")
    int key = 0;                      // Qt::Key
    Qt::KeyboardModifiers modifiers;  // the modifiers it asks for (none: any)
    QString command;
    bool repeats = false;  // held down, it runs again
};

// The keys the window takes, in the table's order.
const std::vector<KeyBinding>& windowKeys();

// The binding of a key pressed with `modifiers`, or null.
const KeyBinding* windowKeyFor(int key, Qt::KeyboardModifiers modifiers);

}  // namespace app
