// The popup menu's commands (full screen and auto scale are with the layout)
// and the keyboard. The control window's transport buttons call the same
// handlers; each hands its command to the core.
#include <QMenu>

#include "control/control_form.h"
#include "play_form.h"

void TPlayForm::N10Click() { core_->toggleShowTime(); }
void TPlayForm::N3Click() { core_->toggleLoop(); }
void TPlayForm::N7Click() { core_->toggleExitAtEnd(); }
void TPlayForm::N4Click() {
    // Restart runs through the track bar, which the control window holds.
    if (!ControlForm) return;
    core_->restart();
    ControlForm->trackPosition = ControlForm->TrackBar1->value();
}
void TPlayForm::N6Click() { core_->togglePause(); }
void TPlayForm::N12Click() { core_->toggleFastPlay(); }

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

void TPlayForm::N8Click() { close(); }

void TPlayForm::onKeyDown(int key) {
    if (key == Qt::Key_Escape) close();
}
