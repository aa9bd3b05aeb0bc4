#include "app/play_form.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <chrono>
#include <cstdio>

#include "app/jd_form.h"
#include "app/own_texts.h"
#include "app/recording_check.h"
#include "control/control_form.h"
#include "control/section_items.h"
#include "platform/qt/message_box.h"
#include "platform/temp_track.h"
#include "player/pace_options.h"

namespace app {

namespace {

// The player's private temporary track.
class TempTrackFile : public player::TrackFile {
public:
    explicit TempTrackFile(recplatform::TempTrack track) : track_(std::move(track)) {}
    int openForWriting() override { return track_.openForWriting(); }
    std::string path() const override { return track_.path().string(); }

private:
    recplatform::TempTrack track_;
};

}  // namespace

TPlayForm::TPlayForm(RecordingPtr recording, Options options) : options_(std::move(options)), clock_(this) {
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose);
    player::CorePorts ports;
    ports.view = this;
    ports.drawer = &drawer_;
    ports.clock = options_.clock ? options_.clock : &clock_;
    ports.makeDevice = options_.makeDevice ? options_.makeDevice : [] { return recplatform::makeSdlWaveDevice(); };
    ports.makeTrack = []() -> std::unique_ptr<player::TrackFile> {
        if (auto t = recplatform::TempTrack::acquire()) return std::make_unique<TempTrackFile>(std::move(*t));
        return nullptr;
    };
    player::CoreOptions playing;
    playing.commandLine = options_.commandLine;
    playing.rate = options_.rate;
    playing.idleLimitMs = options_.idleLimitMs;
    playing.pauseAtMarks = options_.pauseAtMarks;
    core_ = std::make_unique<player::PlaybackCore>(std::move(ports), std::move(recording), std::move(playing));
    ticks_ = std::make_unique<player::TickDelivery>(*core_);
    clock_.setTicks(ticks_.get());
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
    setAcceptDrops(static_cast<bool>(options_.playDropped));
    FormCreate();
}

TPlayForm::~TPlayForm() = default;

void TPlayForm::attachControlForm(control::TControlForm* form) {
    ControlForm = form;
    if (!form) return;
    form->PlayForm.closed = [this] { N11->setChecked(false); };
    form->PlayForm.popupMenu = PopupMenu1;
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
    buildSpeedMenu();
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

void TPlayForm::buildSpeedMenu() {
    SpeedMenu = PopupMenu1->addMenu(own_texts::speedMenu());
    SpeedMenu->setObjectName(QStringLiteral("SpeedMenu"));
    SpeedMenu->menuAction()->setObjectName(QStringLiteral("SpeedMenu"));
    auto* rates = new QActionGroup(SpeedMenu);
    for (double rate : player::kRateSteps) {
        if (rate > 2) break;  // the menu offers up to 2x; the keys go on to 3x
        QAction* item =
            SpeedMenu->addAction(rate == 1 ? own_texts::normalSpeed() : QString::fromStdString(player::rateText(rate)));
        item->setCheckable(true);
        item->setData(rate);
        rates->addAction(item);
        connect(item, &QAction::triggered, this, [this, rate] { speedClick(rate); });
    }
}

void TPlayForm::bindMenuItem(QAction* item, void (TPlayForm::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
        // The handlers set the check marks themselves; undo the toggle that Qt
        // makes before they run.
        if (item->isCheckable()) item->setChecked(!item->isChecked());
        (this->*handler)();
    });
}

void TPlayForm::FormCreate() {
    // The recording was read and checked before the window was made.
    firstShow = true;
    core_->prepareWindow();
}

void TPlayForm::FormShow() {
    // Closing during the opening re-shows the window (its border changes); that
    // showing opens nothing.
    if (!firstShow || inFormShow_) return;
    inFormShow_ = true;
    if (core_->state().multiSection) buildSectionMenus();
    core_->start(0);
    firstShow = false;
    inFormShow_ = false;
}

void TPlayForm::buildSectionMenus() {
    control::addSectionItems(*PopupMenu1, *core_, [this](QAction& item) {
        if (const auto section = control::sectionOf(item))
            core_->goToSection(*section, player::Navigation::KeepPlaying);
    });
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
    onKeyDown(event->key(), event->modifiers(), event->isAutoRepeat());
    event->accept();  // every key is consumed
}

void TPlayForm::contextMenuEvent(QContextMenuEvent* event) {
    // A section whose author disallowed the popup menu took it off the window.
    if (popupMenuAttached) PopupMenu1->popup(event->globalPos());
}

namespace {

// The first local file among the dropped URLs.
QString droppedFile(const QMimeData* data) {
    if (!data) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

void TPlayForm::dragEnterEvent(QDragEnterEvent* event) {
    if (options_.playDropped && !isClosing() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TPlayForm::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (!options_.playDropped || path.isEmpty()) return;
    event->acceptProposedAction();
    // Once the drop has returned: a message box here would hold up the program
    // the file came from.
    QMetaObject::invokeMethod(
        this, [this, path] { playDroppedFile(path); }, Qt::QueuedConnection);
}

void TPlayForm::playDroppedFile(const QString& path) {
    if (isClosing()) return;
    // The command line's check: a file that is not a recording is said and
    // the current one plays on.
    auto recording = checkRecording(path.toStdString());
    if (!recording) {
        std::fprintf(stderr, "recplay: %s\n", recording.error().c_str());
        recplatform::showMessage(own_texts::cannotPlay(path.toStdString(), recording.failure()), this);
        return;
    }
    options_.playDropped(*recording);
}

void TPlayForm::FormClose() {
    if (core_->isClosing()) return;
    core_->close([this] { setBorderAndState(false, true); });
    // The playback objects go with the window: a frame step suspended under a
    // message box may still finish with them.
    QCoreApplication::quit();
}

}  // namespace app
