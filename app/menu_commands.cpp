// The popup menu's commands (full screen and auto scale are with the layout)
// and the keyboard. The control window's transport buttons call the same
// handlers.
#include <QMenu>

#include "control/control_form.h"
#include "periodic_timer.h"
#include "play_form.h"

void TPlayForm::N10Click() {
    N10->setChecked(!N10->isChecked());
    playSettings.showTime = N10->isChecked() ? 1 : 0;
}

// Loop and exit at end set each other to the opposite state; only the loop
// item decides what happens at the end.
void TPlayForm::N3Click() {
    const bool loop = !N3->isChecked();
    N3->setChecked(loop);
    playSettings.loopPlay = loop ? 1 : 0;
    N7->setChecked(!loop);
    playSettings.exitAtEnd = loop ? 0 : 1;
}

void TPlayForm::N7Click() {
    const bool exit = !N7->isChecked();
    N7->setChecked(exit);
    playSettings.exitAtEnd = exit ? 1 : 0;
    N3->setChecked(!exit);
    playSettings.loopPlay = exit ? 0 : 1;
}

void TPlayForm::N4Click() {
    if (!ControlForm) return;
    // Restart runs through the track bar: -1 makes its handler take position 0
    // as new, and a thumb already at 0 raises no change, so the handler is
    // called directly.
    ControlForm->trackPosition = -1;
    if (ControlForm->TrackBar1->value() != 0) ControlForm->TrackBar1->setValue(0);
    else ControlForm->TrackBar1Change();
}

void TPlayForm::N6Click() {
    if (!N6->isEnabled() || nextFrame > totalFrames) return;
    if (playing == 1) {
        playing = 0;
        N6->setChecked(true);
        if (ControlForm) {
            ControlForm->ToolButton2->setChecked(true);
            ControlForm->ToolButton7->setEnabled(false);
        }
        N12->setEnabled(false);
        if (hasAudio) audio.stopAudio();
        // A player without a popup menu offers the control window to resume.
        if (ControlForm && !ControlForm->isVisible() && playSettings.popupMenuEnabled == 0 &&
            playSettings.controlWindowEnabled == 1)
            ControlForm->show();
    } else {
        if (hasAudio) audio.playAudioFrom(streamHeader.frameInterval, nextFrame);
        N6->setChecked(false);
        N12->setEnabled(true);
        if (ControlForm) {
            ControlForm->ToolButton2->setChecked(false);
            ControlForm->ToolButton7->setEnabled(true);
        }
        playing = 1;
    }
}

void TPlayForm::N12Click() {
    const std::int32_t interval = streamHeader.frameInterval;
    const bool start = !N12->isChecked();
    recplatform::killTimer(frameTimerId);
    frameTimerId = createFrameTimer(start ? std::max(interval / 5, 1) : interval);
    if (start) {
        if (hasAudio) audio.stopAudio();
        N12->setChecked(true);
        fastPlay = true;
        N6->setEnabled(false);
    } else {
        if (hasAudio) audio.resyncAudio(interval, nextFrame);
        N12->setChecked(false);
        fastPlay = false;
        N6->setEnabled(true);
    }
    if (ControlForm) {
        ControlForm->ToolButton7->setChecked(start);
        ControlForm->ToolButton2->setEnabled(!start);
    }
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

void TPlayForm::N8Click() { close(); }

void TPlayForm::onKeyDown(int key) {
    if (key == Qt::Key_Escape) close();
}
