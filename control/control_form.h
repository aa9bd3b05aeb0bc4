#pragma once
// The control window: a small stay-on-top tool window with the transport
// buttons, the popup-menu and sections buttons, the track bar over the key
// frames, the frame and time readout, and the fold-out "定位" panel with the
// position strip, single-frame stepping and go-to-frame. It holds no playback
// logic: its transport buttons and navigation call the playback core's
// commands, and it listens to the core itself for the readout, the thumb, the
// strip and the transport's state.
#include <QWidget>
#include <functional>

#include "player/player_view.h"
#include "ui_controlform.h"

class QMenu;
namespace player {
class PlaybackCore;
}

namespace control {

class TControlForm : public QWidget, public Ui::TControlForm, public player::CoreListener {
    Q_OBJECT
public:
    static constexpr int kFoldedHeight = 76, kOpenHeight = 146;

    explicit TControlForm(player::PlaybackCore& core);
    ~TControlForm() override;

    // What the player window hears of this one, and its menu.
    struct PlayerWindow {
        std::function<void()> closed;  // the window was closed: the menu's check mark goes
        QMenu* popupMenu = nullptr;    // the player's popup menu, under SpeedButton1
    };
    PlayerWindow PlayForm;
    // The player's playback core, whose commands the buttons and the navigation call.
    player::PlaybackCore& core() const { return core_; }
    QMenu* PopupMenu1 = nullptr;  // the sections menu

    void FormShow();
    void FormClose();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton7Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void N1Click(QAction* item);  // an item of either sections menu
    void TrackBar1Change();
    void SpeedButton5Click();  // 前一帧
    void SpeedButton6Click();  // 后一帧
    void Button10Click();      // 定位: the frame typed in Edit1
    void Edit1Click();
    void Image1MouseDown();
    void Image1MouseMove(int x, Qt::MouseButtons buttons);
    void Image1MouseUp(int x);
    // The 0-based frame under column x of the strip, clamped to the recording.
    std::int32_t stripFrameAt(int x) const;

    // Rewrites Edit1 with n and redraws the strip, while the "定位" panel is open.
    void refreshdingwei(int n);

    // Its right edge 50 pixels from the screen's, its bottom 100 from the screen's.
    void placeAtScreenCorner();
    // Redraws the strip with the black mark at c and the blue one at p, and
    // the section's click marks.
    void drawStrip(int c, int p);
    // Where the thumb stands (the core's key frame), and whether a change of
    // the track bar now is the user's.
    int trackPosition() const { return trackPosition_; }

    // ---- what the core reports
    void transportChanged() override;
    void showPosition(std::int32_t k, const std::string& readout) override;
    void sectionStarted() override;
    void seekProgress(std::int32_t done, std::int32_t total) override;
    void sectionCounter(int current, int count) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    player::PlaybackCore& core_;
    // The position the program last gave the thumb: a change to this position
    // is not the user's and starts no jump.
    int trackPosition_ = 0;
    // While set, every change of the track bar is ignored.
    bool settingTrackBar_ = false;

    void popUpUnder(QWidget* button, QMenu* menu);
    // The track bar's range and thumb as the core has them, starting no jump.
    void showThumb();
};

}  // namespace control
