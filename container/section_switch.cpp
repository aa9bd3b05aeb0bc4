// Multi-section players: the section items of both popup menus and the switch
// from one section to another.
#include <QMenu>

#include "app/play_form.h"
#include "control/control_form.h"
#include "periodic_timer.h"
#include "text_encoding.h"

void TPlayForm::buildSectionMenus() {
    for (int n = 1; n <= sectionCount; ++n) {
        const QString caption = QStringLiteral("%1. %2").arg(n).arg(
            QString::fromStdString(rec::gbToUtf8(layout_.sections[static_cast<std::size_t>(n - 1)].caption)));
        QAction* item = PopupMenu1->addAction(caption);
        item->setToolTip(QString::number(n));
        connect(item, &QAction::triggered, this, [this, item] {
            if (ControlForm) ControlForm->N1Click(item);
        });
        if (ControlForm) ControlForm->addSectionItem(caption, n);
    }
}

void TPlayForm::playdjexei(int index) {
    if (index < 0 || index >= sectionCount || closing_) return;
    // The device lets go of the track before the next section writes it.
    if (hasAudio) audio.closeAudio(false);
    hasAudio = false;
    // Stop the clock; the results are not reported at a switch.
    playing = 0;
    recplatform::killTimer(frameTimerId);
    recplatform::killTimer(cursorTimerId);
    frameTimerId = cursorTimerId = 0;
    recplatform::endTimerPeriod(1);
    skipCounter = 0;
    currentSection = index;
    if (ControlForm) ControlForm->showSectionCounter(index + 1, sectionCount);
    repareplay2(index);
}
