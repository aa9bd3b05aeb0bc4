// The popup menu's commands (full screen and auto scale are with the layout)
// and the keyboard: the keys of player/keys.json, each running its command by
// name. Each hands its command to the core, as the control window's buttons
// do for themselves.
#include <QMenu>
#include <utility>

#include "app/key_map.h"
#include "app/play_form.h"
#include "control/control_form.h"

namespace app {

void TPlayForm::N10Click() {
    core_->toggleShowTime();
}
void TPlayForm::N3Click() {
    core_->toggleLoop();
}
void TPlayForm::N7Click() {
    core_->toggleExitAtEnd();
}
void TPlayForm::N4Click() {
    core_->restart();
}
void TPlayForm::N6Click() {
    core_->togglePause();
}
void TPlayForm::N12Click() {
    core_->toggleFastPlay();
}
void TPlayForm::speedClick(double rate) {
    core_->setRate(rate);
}

void TPlayForm::N11Click() {
    if (!ControlForm) return;
    if (ControlForm->isVisible()) {
        ControlForm->close();
        N11->setChecked(false);
    } else {
        ControlForm->show();
        N11->setChecked(true);
    }
}

void TPlayForm::N8Click() {
    close();
}

bool TPlayForm::runCommand(const QString& name) {
    using player::Navigation;
    // The key table's commands: the menu's handlers where the menu has the
    // command, else the core's.
    static const std::pair<const char*, void (*)(TPlayForm&)> commands[] = {
        {"pause", [](TPlayForm& w) { w.N6Click(); }},
        {"fullScreen", [](TPlayForm& w) { w.N1Click(); }},
        {"frameBack", [](TPlayForm& w) { w.core_->step(-1, Navigation::PauseFirst); }},
        {"frameForward", [](TPlayForm& w) { w.core_->step(1, Navigation::PauseFirst); }},
        {"restart", [](TPlayForm& w) { w.N4Click(); }},
        {"slower", [](TPlayForm& w) { w.core_->stepRate(-1); }},
        {"faster", [](TPlayForm& w) { w.core_->stepRate(1); }},
        {"normalSpeed", [](TPlayForm& w) { w.speedClick(1); }},
        {"previousSection", [](TPlayForm& w) { w.core_->stepSection(-1, Navigation::KeepPlaying); }},
        {"nextSection", [](TPlayForm& w) { w.core_->stepSection(1, Navigation::KeepPlaying); }},
        {"previousMark", [](TPlayForm& w) { w.core_->goToMark(-1, Navigation::PauseFirst); }},
        {"nextMark", [](TPlayForm& w) { w.core_->goToMark(1, Navigation::PauseFirst); }},
        {"quit", [](TPlayForm& w) { w.N8Click(); }},
    };
    for (const auto& [command, run] : commands)
        if (name == QLatin1String(command)) {
            run(*this);
            return true;
        }
    return false;
}

void TPlayForm::onKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    // A key held down steps frame after frame, but toggles nothing again.
    const KeyBinding* binding = windowKeyFor(key, modifiers);
    if (binding && (!autoRepeat || binding->repeats)) runCommand(binding->command);
}

}  // namespace app
