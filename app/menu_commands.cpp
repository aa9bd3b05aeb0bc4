// The popup menu's commands (full screen and auto scale are with the layout)
// and the keyboard: Esc, and shortcuts for the commands (Space, F and F11,
// Home, Left and Right; the speed, the sections and the click marks). The
// control window's transport buttons call the same handlers; each hands its
// command to the core.
#include <QMenu>

#include "app/play_form.h"
#include "control/control_form.h"
#include "player/pace_options.h"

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

void TPlayForm::onKeyDown(int key) {
    // Esc is the system's key; the others are shortcuts for commands of the
    // menu and the control window, and do exactly what those do.
    switch (key) {
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Space: N6Click(); break;
    case Qt::Key_F:
    case Qt::Key_F11: N1Click(); break;
    case Qt::Key_Home: N4Click(); break;
    case Qt::Key_Left: core_->step(-1, player::Navigation::PauseFirst); break;
    case Qt::Key_Right: core_->step(1, player::Navigation::PauseFirst); break;
    case Qt::Key_BracketLeft: core_->setRate(player::nextRateStep(core_->state().rate, -1)); break;
    case Qt::Key_BracketRight: core_->setRate(player::nextRateStep(core_->state().rate, 1)); break;
    case Qt::Key_Backspace: core_->setRate(1); break;
    case Qt::Key_PageUp: core_->goToSection(core_->state().section - 1, player::Navigation::KeepPlaying); break;
    case Qt::Key_PageDown: core_->goToSection(core_->state().section + 1, player::Navigation::KeepPlaying); break;
    case Qt::Key_Comma: core_->goToMark(-1, player::Navigation::PauseFirst); break;
    case Qt::Key_Period: core_->goToMark(1, player::Navigation::PauseFirst); break;
    default: break;
    }
}

}  // namespace app
