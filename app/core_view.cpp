// The player window's side of what the core reports: the screen painted into
// the picture box, message boxes, the window's options and title, the check
// marks and buttons of the transport, the control window's readout, thumb and
// strip, and the progress window of the sound track.
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

#include "app/jd_form.h"
#include "control/control_form.h"
#include "message_box.h"
#include "play_form.h"

void TPlayForm::showPicture(const rec::Image& screen, const player::Rect& changed, bool scaledView) {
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
    if (!ControlForm) return;
    ControlForm->showRate(s.rate);
    ControlForm->ToolButton2->setEnabled(s.pauseEnabled);
    ControlForm->ToolButton2->setChecked(s.paused);
    ControlForm->ToolButton7->setEnabled(s.fastPlayEnabled);
    ControlForm->ToolButton7->setChecked(s.fast);
}

void TPlayForm::showPosition(std::int32_t k, const std::string& readout) {
    if (!ControlForm) return;
    ControlForm->followPlayback(k);
    ControlForm->Label1->setText(QString::fromStdString(readout));
    ControlForm->Label1->repaint();
    ControlForm->refreshdingwei(k + 1);
}

void TPlayForm::sectionStarted(int thumbMaximum, int thumb) {
    const rec::PlayOptions& o = core_->options();
    if (!o.popupMenu) {
        popupMenuAttached = false;
        if (ControlForm) ControlForm->SpeedButton1->setEnabled(false);
    }
    if (!o.controlWindow) N11->setEnabled(false);
    if (!ControlForm) return;
    ControlForm->placeAtScreenCorner();
    if (o.controlWindowAtStart) {
        N11->setChecked(true);
        ControlForm->show();
        ControlForm->placeAtScreenCorner();  // again, now that its frame is known
    } else if (!o.controlWindow && ControlForm->isVisible()) {
        ControlForm->close();
    }
    ControlForm->trackPosition = thumb;
    ControlForm->setTrackBar(thumbMaximum, thumb);
}

void TPlayForm::moveThumb(int position) {
    if (!ControlForm) return;
    ControlForm->trackPosition = position;
    ControlForm->TrackBar1->setValue(position);
}

void TPlayForm::seekProgress(std::int32_t done, std::int32_t total) {
    if (ControlForm) ControlForm->drawSeekProgress(done, total);
}

void TPlayForm::offerControlWindow() {
    if (ControlForm && !ControlForm->isVisible()) ControlForm->show();
}

void TPlayForm::sectionCounter(int current, int count) {
    if (ControlForm) ControlForm->showSectionCounter(current, count);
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
