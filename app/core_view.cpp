// The player window's side of what the core reports: the screen painted into
// the picture box, message boxes, the window's options and title, the menu's
// check marks, showing the control window when the section or a pause asks
// for it (the control window hears the rest itself), and the progress window
// of the sound track.
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

#include "app/jd_form.h"
#include "app/play_form.h"
#include "control/control_form.h"
#include "platform/qt/message_box.h"

namespace app {

void TPlayForm::showPicture(const rec::Image& screen, const rec::Rect& changed, bool scaledView) {
    if (scaledView) Image1->showStretched(screen);
    else Image1->showScreen(&screen, QRect(changed.x, changed.y, changed.width, changed.height));
}

void TPlayForm::showMessage(const std::string& text) {
    recplatform::showMessage(QString::fromStdString(text), this);
}

void TPlayForm::requestClose() {
    close();
}

void TPlayForm::applyWindowOptions(const rec::PlayOptions& o) {
    transportChanged();  // the check marks
    windowColor_ = QColor::fromRgb(o.windowRgb);
    setPalette(QPalette(windowColor_));
    // The recording's title is the application's title: the desktop's task bar
    // shows it (here, as the window's title) and message boxes carry it. The
    // play time stays off it (the control window shows it).
    setWindowTitle(QString::fromStdString(o.title));
    recplatform::setMessageTitle(QString::fromStdString(o.title));
    setBorderAndState(o.sizeableBorder, o.maximized);
    if (o.usePosition) placeWindow(o.left, o.top);
    else centreOnDesktop();
}

void TPlayForm::transportChanged() {
    const player::PlaybackState s = core_->state();
    N6->setEnabled(s.pauseEnabled);
    N6->setChecked(s.paused);
    N12->setEnabled(s.fastPlayEnabled);
    N12->setChecked(s.fast);
    N1->setChecked(s.menu.fullScreen);
    N10->setChecked(s.menu.showTime);
    N2->setChecked(s.menu.autoScale);
    N3->setChecked(s.menu.loop);
    N7->setChecked(s.menu.exitAtEnd);
    for (QAction* item : SpeedMenu->actions()) item->setChecked(item->data().toDouble() == s.rate);
}

void TPlayForm::sectionStarted() {
    const rec::PlayOptions& o = core_->options();
    if (!o.popupMenu) popupMenuAttached = false;
    if (!o.controlWindow) N11->setEnabled(false);
    if (!ControlForm) return;
    // Heard before the control window hears it, which then places itself.
    if (o.controlWindowAtStart) {
        N11->setChecked(true);
        ControlForm->show();
    } else if (!o.controlWindow && ControlForm->isVisible()) {
        ControlForm->close();
    }
}

void TPlayForm::offerControlWindow() {
    if (ControlForm && !ControlForm->isVisible()) ControlForm->show();
}

void TPlayForm::progressBegin(int maximum, int section) {
    progress_ = std::make_unique<TJdForm>(this);
    progress_->ProgressBar1()->setMaximum(maximum);
    progress_->ProgressBar1()->setValue(0);
    if (section >= 0) progress_->Label1()->setText(QStringLiteral("正在打开第%1节").arg(section + 1));
    progress_->showCentred();
    progress_->repaint();
}

void TPlayForm::progressStep(int position) {
    if (!progress_) return;
    progress_->ProgressBar1()->setValue(position);
    progress_->repaint();  // at once, without handling other events
}

void TPlayForm::progressEnd() {
    progress_.reset();
}

}  // namespace app
