// The control window's navigation: single-frame stepping, go-to-frame, the
// position strip. Each is the core's navigation with playback paused first.
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "control/control_form.h"
#include "format/text_list.h"
#include "platform/qt/message_box.h"
#include "player/playback_core.h"

namespace control {

using player::Navigation;

void TControlForm::SpeedButton6Click() {
    core().step(1, Navigation::PauseFirst);
}

void TControlForm::SpeedButton5Click() {
    core().step(-1, Navigation::PauseFirst);
}

void TControlForm::Button10Click() {
    core().beginNavigation();
    // The frame number typed is counted from 1: with 300 frames, 1 to 300 pass and become frames 0
    // to 299. An unparsable text leaves v empty, so !v has to be tested before *v is read.
    const auto v = rec::parseInt(Edit1->text().toStdString());
    const player::PlaybackState s = core().state();
    if (!v || *v < 1 || *v > s.frameCount) {
        recplatform::showMessage(QStringLiteral("输入的数据有误"), this);
        Edit1->setFocus();
        return;
    }
    const std::int32_t t = *v - 1;
    if (t == s.nextFrame) return;
    core().goToFrame(t, Navigation::PauseFirst);
}

void TControlForm::Edit1Click() {
    // During play a click selects the whole number, ready to be typed over. When already paused
    // the click leaves the caret alone, so that single digits can be edited.
    if (core().state().paused) return;
    core().beginNavigation();
    Edit1->setFocus();
    Edit1->selectAll();
}

bool TControlForm::eventFilter(QObject* watched, QEvent* event) {
    // A click into Edit1: pressed and released there.
    if (watched == Edit1 && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Edit1 holds the mouse from press to release, so a release outside it arrives here too;
        // that one passes through as an ordinary event.
        if (Edit1->rect().contains(mouse->position().toPoint())) {
            QWidget::eventFilter(watched, event);
            Edit1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::int32_t TControlForm::stripFrameAt(int x) const {
    const std::int32_t total = core().state().frameCount;
    const int span = Image1->canvas().width() - 4;
    // With no frames the clamp's upper bound would fall below its lower one, and with no span the
    // division would be by zero.
    if (span <= 0 || total <= 0) return 0;
    // The 2 pixel margins count as the ends. On a 276 pixel canvas with 100 frames, x = 138 gives
    // 100 * 136 / 272 = 50; x = 274 gives 100, clamped to 99.
    const double t = std::trunc(static_cast<double>(total) * (x - 2) / span);
    return static_cast<std::int32_t>(std::clamp(t, 0.0, static_cast<double>(total - 1)));
}

void TControlForm::Image1MouseDown() {
    core().beginNavigation();
}

void TControlForm::Image1MouseMove(int x, Qt::MouseButtons buttons) {
    if (!(buttons & Qt::LeftButton)) return;
    // A drag only previews the target, in Edit1 and on the strip; the seek waits for the release.
    const std::int32_t t = stripFrameAt(x);
    Edit1->setText(QString::number(t + 1));
    drawStrip(core().state().nextFrame, t);
}

void TControlForm::Image1MouseUp(int x) {
    const std::int32_t t = stripFrameAt(x);
    if (t == core().state().nextFrame) {
        drawStrip(t, t);
        return;
    }
    core().goToFrame(t, Navigation::PauseFirst);
}

void TControlForm::seekProgress(std::int32_t done, std::int32_t total) {
    if (total <= 0) return;
    // 272 is the 276 pixel canvas less its margins. The product is 64-bit because done * 272 could
    // overflow 32 bits. For 50 of 200, g is 68 and the bar's corners are at x = 2 and 67.
    const int g = static_cast<int>(static_cast<std::int64_t>(done) * 272 / total);
    QPainter painter(&Image1->canvas());
    painter.setBrush(Qt::blue);
    painter.drawRect(QRect(QPoint(2, 18), QPoint(g - 1, 21)));
    painter.end();
    // Paints immediately; update() would wait for the event loop to run again.
    Image1->repaint();
}

}  // namespace control
