#include "control/control_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include "control/section_items.h"
#include "control/tool_glyphs.h"
#include "drawing/windows_fonts.h"
#include "player/pace_options.h"
#include "player/playback_core.h"

namespace control {

namespace {

QFont songFont13() {
    QFont font = drawing::windowsFont(QStringLiteral("宋体"));
    font.setPixelSize(13);
    return font;
}

}  // namespace

TControlForm::TControlForm(player::PlaybackCore& core)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      core_(core) {
    setupUi(this);
    setFixedSize(282, kFoldedHeight);
    ToolButton1->setIcon(toolGlyph(ToolGlyph::Restart));
    ToolButton2->setIcon(toolGlyph(ToolGlyph::Pause));
    ToolButton3->setIcon(toolGlyph(ToolGlyph::Stop));
    ToolButton7->setIcon(toolGlyph(ToolGlyph::FastPlay));
    // Pause and fast play are indicators: down while paused, while fast.
    ToolButton2->setCheckable(true);
    ToolButton7->setCheckable(true);
    for (QWidget* w :
         {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2), static_cast<QWidget*>(SpeedButton4),
          static_cast<QWidget*>(SpeedButton5), static_cast<QWidget*>(SpeedButton6), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(Label1)})
        w->setFont(songFont13());
    Edit2->setAttribute(Qt::WA_MacShowFocusRect, false);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(N1);

    // The buttons act on release inside them, as the original controls did;
    // the indicators keep the state the player gives them.
    auto onClick = [this](QAbstractButton* button, void (TControlForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
            if (button->isCheckable() && button != SpeedButton4) button->setChecked(!button->isChecked());
            (this->*handler)();
        });
    };
    onClick(ToolButton1, &TControlForm::ToolButton1Click);
    onClick(ToolButton2, &TControlForm::ToolButton2Click);
    onClick(ToolButton3, &TControlForm::ToolButton3Click);
    onClick(ToolButton7, &TControlForm::ToolButton7Click);
    onClick(SpeedButton1, &TControlForm::SpeedButton1Click);
    onClick(SpeedButton2, &TControlForm::SpeedButton2Click);
    onClick(SpeedButton4, &TControlForm::SpeedButton4Click);
    onClick(SpeedButton5, &TControlForm::SpeedButton5Click);
    onClick(SpeedButton6, &TControlForm::SpeedButton6Click);
    onClick(Button10, &TControlForm::Button10Click);
    Edit1->installEventFilter(this);
    Image1->onMousePress = [this](QMouseEvent*) { Image1MouseDown(); };
    Image1->onMouseMove = [this](QMouseEvent* e) { Image1MouseMove(e->position().toPoint().x(), e->buttons()); };
    Image1->onMouseRelease = [this](QMouseEvent* e) { Image1MouseUp(e->position().toPoint().x()); };
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(N1); });
    addSectionItems(*PopupMenu1, core_, [this](QAction& item) { N1Click(&item); });
    if (!core_.state().multiSection) SpeedButton2->setEnabled(false);
    core_.addListener(*this);
}

TControlForm::~TControlForm() {
    core_.removeListener(*this);
}

void TControlForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TControlForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();  // hidden only; the window lives until the program ends
}

void TControlForm::FormShow() {
    showThumb();
}

void TControlForm::showThumb() {
    const player::PlaybackState s = core().state();
    // The range first, so that a position beyond the old range is kept; no
    // change in between starts a jump.
    settingTrackBar_ = true;
    TrackBar1->setMaximum(std::max(s.keyFrameCount - 1, 0));
    trackPosition_ = s.keyFrame;
    TrackBar1->setValue(trackPosition_);
    settingTrackBar_ = false;
}

void TControlForm::FormClose() {
    if (PlayForm.closed) PlayForm.closed();
}

// The transport buttons: the core's commands, as the popup menu's items.
void TControlForm::ToolButton1Click() {
    core().restart();
}
void TControlForm::ToolButton2Click() {
    core().togglePause();
}
void TControlForm::ToolButton3Click() {
    core().quit();
}
void TControlForm::ToolButton7Click() {
    core().toggleFastPlay();
}

void TControlForm::popUpUnder(QWidget* button, QMenu* menu) {
    menu->popup(ToolBar1->mapToGlobal(QPoint(button->x(), button->y() + button->height())));
}

void TControlForm::SpeedButton1Click() {
    if (PlayForm.popupMenu) popUpUnder(SpeedButton1, PlayForm.popupMenu);
}
void TControlForm::SpeedButton2Click() {
    popUpUnder(SpeedButton2, PopupMenu1);
}

void TControlForm::SpeedButton4Click() {
    if (SpeedButton4->isChecked()) {
        setFixedSize(width(), kOpenHeight);
        refreshdingwei(core().state().nextFrame);
    } else {
        setFixedSize(width(), kFoldedHeight);
    }
}

void TControlForm::N1Click(QAction* item) {
    // The hidden holder, or any item that is no section's, goes nowhere.
    if (const auto section = sectionOf(*item)) core().goToSection(*section, player::Navigation::KeepPlaying);
}

void TControlForm::transportChanged() {
    const player::PlaybackState s = core().state();
    const QString title = QStringLiteral("控制");
    setWindowTitle(s.rate == 1 ? title
                               : title + QStringLiteral("  ") + QString::fromStdString(player::rateText(s.rate)));
    ToolButton2->setEnabled(s.pauseEnabled);
    ToolButton2->setChecked(s.paused);
    ToolButton7->setEnabled(s.fastPlayEnabled);
    ToolButton7->setChecked(s.fast);
}

void TControlForm::showPosition(std::int32_t k, const std::string& readout) {
    showThumb();
    Label1->setText(QString::fromStdString(readout));
    Label1->repaint();
    refreshdingwei(k + 1);
}

void TControlForm::sectionStarted() {
    // The player window has shown this window when the section asks for it.
    if (!core().options().popupMenu) SpeedButton1->setEnabled(false);
    placeAtScreenCorner();
    showThumb();
}

void TControlForm::sectionCounter(int current, int count) {
    SpeedButton2->setText(QStringLiteral("%1/%2节").arg(current).arg(count));
}

void TControlForm::TrackBar1Change() {
    if (settingTrackBar_ || TrackBar1->value() == trackPosition_) return;
    // The core waits for a frame step under way and drops the jump when one is
    // suspended under its message box: the thumb then goes back to the picture.
    if (!core().jumpToKeyFrame(TrackBar1->value())) {
        if (!core().isClosing()) showThumb();
        return;
    }
    trackPosition_ = core().state().keyFrame;
}

void TControlForm::placeAtScreenCorner() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->geometry().size();
        const QSize frame = frameGeometry().size();
        move(s.width() - frame.width() - 50, s.height() - frame.height() - 100);
    }
}

void TControlForm::drawStrip(int c, int p) {
    Image1->drawStrip(Panel1->palette().color(QPalette::Button), core().state().frameCount - 1, c, p,
                      core().markFrames());
}

void TControlForm::refreshdingwei(int n) {
    if (!SpeedButton4->isChecked()) return;
    // The focus goes to the hidden holder so that the number is not being typed
    // over; only a shown window can take it.
    if (isVisible()) Edit2->setFocus();
    Edit1->setText(QString::number(n));
    const std::int32_t next = core().state().nextFrame;
    drawStrip(next, next);
}

}  // namespace control
