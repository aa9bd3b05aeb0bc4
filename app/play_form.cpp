#include "play_form.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <chrono>
#include <cstdio>

#include "control/control_form.h"
#include "message_box.h"
#include "periodic_timer.h"
#include "temp_track.h"

namespace {
// The command line the player keeps: at most 1023 characters, as its fixed
// buffer held; the play-range option needs far fewer.
constexpr std::size_t kCommandLineMax = 1023;
}  // namespace

TPlayForm::TPlayForm(QString path, Options options)
    : audio(options.makeDevice), options_(std::move(options)) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose);
    exePath = std::move(path);
    commandLine = options_.commandLine.substr(0, std::min(options_.commandLine.size(), kCommandLineMax));
    buildPopupMenu();
    Image1->onClick = [this] { N6Click(); };
    if (options_.reportFirstFrame)
        Image1->onFirstPaint = [] {
            auto now = std::chrono::system_clock::now().time_since_epoch();
            std::fprintf(stderr, "first frame %lld\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
            std::fflush(stderr);
        };
    setFocusPolicy(Qt::StrongFocus);
    setPalette(QPalette(Qt::white));
    setBorderAndState(false, true);  // as designed: no border, maximized
    FormCreate();
}

TPlayForm::~TPlayForm() {
    // A window destroyed without closing (tests) still stops its timers before
    // their callbacks could reach it.
    if (frameTimerId) recplatform::killTimer(frameTimerId);
    if (cursorTimerId) recplatform::killTimer(cursorTimerId);
}

void TPlayForm::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto separator = [this](const char* name) {
        QAction* s = PopupMenu1->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
    };
    PopupMenu1->addActions({N1, N10, N2, N3});
    separator("N9");
    PopupMenu1->addActions({N4, N6, N12});
    separator("N5");
    PopupMenu1->addAction(N11);
    separator("N14");
    PopupMenu1->addActions({N7, N8});
    separator("N13");
    bindMenuItem(N1, &TPlayForm::N1Click);
    bindMenuItem(N10, &TPlayForm::N10Click);
    bindMenuItem(N2, &TPlayForm::N2Click);
    bindMenuItem(N3, &TPlayForm::N3Click);
    bindMenuItem(N4, &TPlayForm::N4Click);
    bindMenuItem(N6, &TPlayForm::N6Click);
    bindMenuItem(N12, &TPlayForm::N12Click);
    bindMenuItem(N11, &TPlayForm::N11Click);
    bindMenuItem(N7, &TPlayForm::N7Click);
    bindMenuItem(N8, &TPlayForm::N8Click);
}

void TPlayForm::bindMenuItem(QAction* item, void (TPlayForm::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
        // The handlers set the check marks themselves; undo the toggle that Qt
        // makes before they run.
        if (item->isCheckable()) item->setChecked(!item->isChecked());
        (this->*handler)();
    });
}

void TPlayForm::showMessage(const QString& text) { recplatform::showMessage(text, this); }

rec::PictureBuilder::MessageSink TPlayForm::payloadMessages() {
    return [this](std::int32_t, const std::string& message) { showMessage(QString::fromStdString(message)); };
}

void TPlayForm::FormCreate() {
    auto file = rec::MappedFile::open(exePath.toStdString());
    if (!file) {
        showMessage(QStringLiteral("failed1"));
        return;
    }
    file_ = std::move(*file);
    auto layout = rec::locateSections(file_.bytes());
    if (!layout) {
        // Not a recording at all: nothing is applied and nothing plays.
        showMessage(QString::fromStdString(layout.error()));
        return;
    }
    layout_ = std::move(*layout);
    multiSection = layout_.multiSection;
    sectionCount = layout_.sectionCount();
    firstShow = true;
    repareplay1(0);
}

void TPlayForm::FormShow() {
    // Closing during the opening re-shows the window (its border changes); that
    // showing opens nothing.
    if (!firstShow || inFormShow_) return;
    inFormShow_ = true;
    if (multiSection) {
        buildSectionMenus();
        currentSection = 0;
        if (ControlForm) ControlForm->showSectionCounter(1, sectionCount);
    } else if (ControlForm) {
        ControlForm->SpeedButton2->setEnabled(false);
    }
    repareplay2(0);
    firstShow = false;
    inFormShow_ = false;
}

void TPlayForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TPlayForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TPlayForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TPlayForm::keyPressEvent(QKeyEvent* event) {
    onKeyDown(event->key());
    event->accept();  // every key is consumed
}

void TPlayForm::contextMenuEvent(QContextMenuEvent* event) {
    // A section whose author disallowed the popup menu took it off the window.
    if (popupMenuAttached) PopupMenu1->popup(event->globalPos());
}

void TPlayForm::failOnBadRecording(const std::string& message) {
    // A record the file cannot hold: say what is wrong and stop, never play on
    // from a stream that has lost its place.
    showMessage(QString::fromStdString(message));
    close();
}
