/*
 * A frameless progress window whose label and bar are handed out for the caller to fill; this code
 * only sets the font, the size and the position.
 */
#include "app/jd_form.h"

#include <QGuiApplication>
#include <QScreen>

#include "drawing/windows_fonts.h"
#include "ui_jdform.h"

namespace app {

TJdForm::TJdForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui_(new Ui::TJdForm) {
    ui_->setupUi(this);
    setFixedSize(386, 64);  // the client area as designed; there is no border around it
    QFont font = drawing::windowsFont(QStringLiteral("宋体"));
    font.setBold(true);
    ui_->Label1->setFont(font);
}

// Defined here because unique_ptr needs the complete Ui::TJdForm to delete it.
TJdForm::~TJdForm() = default;

QLabel* TJdForm::Label1() const {
    return ui_->Label1;
}
QProgressBar* TJdForm::ProgressBar1() const {
    return ui_->ProgressBar1;
}

void TJdForm::showCentred() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect desk = screen->availableGeometry();
        // Half of 386 by 64 is taken off the centre: (193, 32).
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

}  // namespace app
