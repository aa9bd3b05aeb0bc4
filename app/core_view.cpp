// The player window's side of what the core reports: the screen painted into
// the picture box, message boxes, the window's options and title, the check
// marks and buttons of the transport, the control window's readout, thumb and
// strip, and the progress window of the sound track.
#include <QLabel>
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

void TPlayForm::applyWindowOptions(const rec::PlaySettings& s, const std::string& title) {
    const player::MenuChecks& m = core_->menu;
    N1->setChecked(m.fullScreen);
    N10->setChecked(m.showTime);
    N2->setChecked(m.autoScale);
    N3->setChecked(m.loop);
    N7->setChecked(m.exitAtEnd);
    const std::uint32_t rgb = player::windowsColorRgb(static_cast<std::uint32_t>(s.windowColor));
    windowColor_ = QColor::fromRgb(rgb);
    setPalette(QPalette(windowColor_));
    // The recording's title is the application's title: the desktop's task bar
    // shows it (here, as the window's title) and message boxes carry it.
    setWindowTitle(QString::fromStdString(title));
    recplatform::setMessageTitle(QString::fromStdString(title));
    setBorderAndState(s.sizeableBorder == 1, s.maximized != 0);
    if (s.usePosition == 1) placeWindow(s.windowLeft, s.windowTop);
    else centreOnDesktop();
}

void TPlayForm::setTitle(const std::string&) {
    // The frame step's caption (the play time before the title) stays off the
    // window: on this desktop the window's title is the task bar's text, which
    // is the application's title, the recording's alone. The control window
    // shows the play time.
}

void TPlayForm::transportChanged() {
    const player::PlaybackCore& c = *core_;
    N6->setEnabled(c.pauseEnabled());
    N6->setChecked(c.paused());
    N12->setEnabled(c.fastPlayEnabled());
    N12->setChecked(c.fastPlay);
    N3->setChecked(c.menu.loop);
    N7->setChecked(c.menu.exitAtEnd);
    N10->setChecked(c.menu.showTime);
    if (!ControlForm) return;
    ControlForm->ToolButton2->setEnabled(c.pauseEnabled());
    ControlForm->ToolButton2->setChecked(c.paused());
    ControlForm->ToolButton7->setEnabled(c.fastPlayEnabled());
    ControlForm->ToolButton7->setChecked(c.fastPlay);
}

void TPlayForm::showPosition(std::int32_t k, const std::string& readout) {
    if (!ControlForm) return;
    ControlForm->followPlayback(k);
    ControlForm->Label1->setText(QString::fromStdString(readout));
    ControlForm->Label1->repaint();
    ControlForm->refreshdingwei(k + 1);
}

void TPlayForm::sectionStarted(int thumbMaximum, int thumb) {
    const rec::PlaySettings& s = core_->playSettings;
    if (s.popupMenuEnabled == 0) {
        popupMenuAttached = false;
        if (ControlForm) ControlForm->SpeedButton1->setEnabled(false);
    }
    if (s.controlWindowEnabled == 0) N11->setEnabled(false);
    if (!ControlForm) return;
    ControlForm->placeAtScreenCorner();
    if (s.controlWindowEnabled == 1 && s.controlWindowAtStart == 1) {
        N11->setChecked(true);
        ControlForm->show();
        ControlForm->placeAtScreenCorner();  // again, now that its frame is known
    } else if (s.controlWindowEnabled == 0 && ControlForm->isVisible()) {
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
    if (afterProgressStep) afterProgressStep(*progress_);
}

void TPlayForm::progressEnd() {
    progress_.reset();
}
