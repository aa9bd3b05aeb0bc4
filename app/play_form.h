#pragma once
// The player window: a view and controller of the playback core. It turns Qt
// events (menu items, clicks, keys, resizes, closing) into calls on the core,
// paints the screen the core composes into its picture box, owns the real
// timers that deliver the core's ticks (window_clock), and shows the core's
// messages, readouts and progress. The playback state lives in the core.
//
// Its methods are spread over app/: start-up and the events (play_form),
// presentation (layout, full screen, auto scale), the menu commands and keys,
// closing, and the view's side of what the core reports (core_view).
#include <QWidget>
#include <memory>
#include <string>

#include "app/recording_check.h"
#include "app/window_clock.h"
#include "drawing/qt_picture_drawer.h"
#include "player/playback_core.h"
#include "player/tick_delivery.h"
#include "ui_playform.h"

class QMenu;
namespace control {
class TControlForm;
}

namespace app {

class TJdForm;

struct PlayerOptions {
    std::string commandLine;               // the text after the program (and file) name
    player::WaveDeviceFactory makeDevice;  // empty: the SDL device
    player::ClockPort* clock = nullptr;    // the core's timers; empty: the window's real ones
    // Watching at one's own pace, as the command line asked.
    double rate = 1;
    std::int64_t idleLimitMs = 0;
    bool pauseAtMarks = false;
    // Write "first frame <unix time in µs>" to standard error once the first
    // frame has been painted (start-up measurements and end-to-end tests).
    bool reportFirstFrame = false;
    // Called with the recording of a player file dropped onto the window once
    // it has passed the recording check; empty: the window takes no drops.
    std::function<void(RecordingPtr recording)> playDropped;
};

class TPlayForm : public QWidget, public Ui::TPlayForm, public player::PlayerView {
    Q_OBJECT
public:
    using Options = PlayerOptions;

    explicit TPlayForm(RecordingPtr recording, Options options = {});
    ~TPlayForm() override;

    // The control window, created after this one on the core and attached
    // before the first showing; it tells this window when it closes and pops
    // up this window's menu.
    control::TControlForm* ControlForm = nullptr;
    void attachControlForm(control::TControlForm* form);

    player::PlaybackCore& core() { return *core_; }
    const player::PlaybackCore& core() const { return *core_; }

    // ---- start-up and closing
    void FormCreate();
    void FormShow();
    void FormClose();
    bool isClosing() const { return core_->isClosing(); }

    // ---- presentation (presentation.cpp)
    void FormResize();
    void layoutPicture() override;
    void N1Click();  // full screen on/off
    void N2Click();  // auto scale on/off

    // ---- menu commands and keyboard (menu_commands.cpp)
    void N3Click();                // loop
    void N4Click();                // restart
    void N6Click();                // pause / resume
    void N7Click();                // exit at end
    void N8Click();                // exit
    void N10Click();               // show time
    void N11Click();               // control window
    void N12Click();               // fast play
    void speedClick(double rate);  // an item of the speed menu
    // A key pressed: the command player/keys.json gives it, if any.
    void onKeyDown(int key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false);
    // A command of the key table by its name; false for one the window does not know.
    bool runCommand(const QString& name);

    QMenu* PopupMenu1 = nullptr;
    QMenu* SpeedMenu = nullptr;     // after "快速播放": the playback rates
    bool popupMenuAttached = true;  // false once a section took the popup menu off the window
    bool firstShow = false;         // the first showing opens the first section

    // ---- what the core reports (core_view.cpp)
    void showPicture(const rec::Image& screen, const rec::Rect& changed, bool scaledView) override;
    void showMessage(const std::string& text) override;
    void requestClose() override;
    void applyWindowOptions(const rec::PlayOptions& options) override;
    void centreOnDesktop() override;
    void transportChanged() override;
    void sectionStarted() override;
    void offerControlWindow() override;
    void progressBegin(int maximum, int section) override;
    void progressStep(int position) override;
    void progressEnd() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void playDroppedFile(const QString& path);
    void buildPopupMenu();
    void buildSpeedMenu();
    void buildSectionMenus();
    void bindMenuItem(QAction* item, void (TPlayForm::*handler)());
    void setBorderAndState(bool sizeable, bool maximized);
    void setClientSize(int width, int height);
    QSize clientSizeNow() const;
    void placeWindow(int left, int top);

    Options options_;
    drawing::QtPictureDrawer drawer_;
    WindowClock clock_;
    std::unique_ptr<player::PlaybackCore> core_;
    std::unique_ptr<player::TickDelivery> ticks_;
    std::unique_ptr<TJdForm> progress_;
    QColor windowColor_ = Qt::white;
    bool switchingFullScreen = false;
    bool inFormShow_ = false;
};

}  // namespace app
