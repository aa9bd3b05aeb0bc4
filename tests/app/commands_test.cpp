// The popup menu and the control window's buttons: the items, the check marks
// and buttons that show the core's transport and options, the control window's
// own item, the keyboard. The commands' rules are the core's
// (tests/player/commands_test.cpp).
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <functional>
#include <tuple>

#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

// Drives the player and its control window through menu handlers, buttons, keys and mouse events,
// then compares three views of the outcome: the core's state, the menu's check marks and the
// control window's buttons. open() has to come first, since it gives a test its windows; step()
// then plays frames where a command needs a position to start from. Calling a handler such as
// N6Click() skips the menu action, while trigger() goes through it. The tests alternate between
// both windows because they act on one shared core.
class Commands : public PlayerTest {
protected:
    // The check marks and the control window's buttons that show the transport.
    struct State {
        // The order of the eight flags matters: state() and the constants fill them by position,
        // so a swapped pair would still compile.
        bool paused, fast, pauseEnabled, fastEnabled;
        bool button2Down, button7Down, button2Enabled, button7Enabled;
        bool operator==(const State&) const = default;
    };
    State state() const {
        return State{player->N6->isChecked(),           player->N12->isChecked(),
                     player->N6->isEnabled(),           player->N12->isEnabled(),
                     control->ToolButton2->isChecked(), control->ToolButton7->isChecked(),
                     control->ToolButton2->isEnabled(), control->ToolButton7->isEnabled()};
    }
    // Pause and fast play exclude each other. The one that is on stays enabled, so that it can be
    // switched off again, and disables the other: in kPaused the pause item is checked and enabled
    // and the fast item is neither. The last four flags repeat the first four for the control
    // window's buttons.
    static constexpr State kPlaying{false, false, true, true, false, false, true, true};
    static constexpr State kPaused{true, false, true, false, true, false, true, false};
    static constexpr State kFast{false, true, false, true, false, true, false, true};

    // The event goes straight to the player window, so no focus is needed, and it is handled
    // before press() returns. It carries no text, only the key code, and no release follows it.
    void press(int key, bool autoRepeat = false) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(player.get(), &e);
    }
};

TEST_F(Commands, PopupMenuHoldsTheItemsInTheirOrder) {
    open(singlePlayer(64, 48, 4, windowedOptions()));
    QStringList names, texts;
    for (QAction* a : player->PopupMenu1->actions()) {
        names << a->objectName();
        // Separators have no caption, so a dash stands in for them and their places are checked
        // too: N9, N5, N14 and N13.
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    // Our speed menu after "快速播放", in the desktop's language (English here).
    EXPECT_EQ(names.join(' '), QStringLiteral("N1 N10 N2 N3 N9 N4 N6 N12 SpeedMenu N5 N11 N14 N7 N8 N13"));
    EXPECT_EQ(texts.join(' '),
              QStringLiteral("全屏幕 显示时间 自动缩放 循环播放 - 重新开始 暂停 快速播放 Speed - 控制窗体 - "
                             "结束自动退出 退出 -"));
}

TEST_F(Commands, MenusAndButtonsShowTheTransportState) {
    open(singlePlayer(64, 48, 20, windowedOptions()));
    // Must hold before going on, because the commands below are toggles whose results depend on
    // the starting state.
    ASSERT_EQ(state(), kPlaying);
    player->N6Click();
    EXPECT_EQ(state(), kPaused);
    control->ToolButton2Click();  // the control window's pause button
    EXPECT_EQ(state(), kPlaying);
    player->N12Click();
    EXPECT_EQ(state(), kFast);
    player->Image1->onClick();  // the picture's click pauses, which fast play disables
    EXPECT_EQ(state(), kFast);
    control->ToolButton7Click();
    EXPECT_EQ(state(), kPlaying);
}

TEST_F(Commands, RestartFromTheMenuOrTheControlWindowPutsTheThumbBack) {
    rec::SectionOptions o = windowedOptions();
    o.keyFrameSpacing = 4;
    open(singlePlayer(64, 48, 14, o));
    control->show();
    step(6);
    // Opening leaves nextFrame at 1 and six steps bring it to 7, past the key frame at 4 but short
    // of the one at 8. The thumb counts key frames, not frames, hence 1.
    ASSERT_EQ(control->TrackBar1->value(), 1);
    player->N4Click();
    EXPECT_EQ(player->core().state().nextFrame, 1);
    EXPECT_EQ(control->TrackBar1->value(), 0);
    EXPECT_EQ(control->trackPosition(), 0);
    // Two steps move the recording but not the thumb, which stays at 0. A slider reports no change
    // when it is set to the value it has, so the restart can't depend on that signal.
    step(2);
    player->N4Click();  // the thumb already at 0: the restart runs all the same
    EXPECT_EQ(player->core().state().nextFrame, 1);
    step(6);
    control->ToolButton1Click();
    EXPECT_EQ(player->core().state().nextFrame, 1);
    EXPECT_EQ(control->TrackBar1->value(), 0);
}

TEST_F(Commands, CheckMarksFollowLoopExitAtEndAndShowTime) {
    rec::SectionOptions o = windowedOptions();
    o.settings.loopPlay = 1;
    o.settings.exitAtEnd = 1;  // both may start checked
    open(singlePlayer(32, 24, 3, o));
    EXPECT_TRUE(player->N3->isChecked());
    EXPECT_TRUE(player->N7->isChecked());
    player->N3Click();
    EXPECT_FALSE(player->N3->isChecked());
    EXPECT_TRUE(player->N7->isChecked());
    // Switching exit at end off switches loop play on. The pair goes from both on, to exit only
    // after N3Click, to loop only here.
    player->N7Click();
    EXPECT_TRUE(player->N3->isChecked());
    EXPECT_FALSE(player->N7->isChecked());
    player->N10Click();
    EXPECT_TRUE(player->N10->isChecked());
}

TEST_F(Commands, MenuItemsKeepTheCheckMarkTheirHandlerGives) {
    open(singlePlayer(32, 24, 6, windowedOptions()));
    player->N3->trigger();  // through the menu: Qt's own toggle must not count twice
    EXPECT_TRUE(player->N3->isChecked());
    EXPECT_FALSE(player->N7->isChecked());
    player->N6->trigger();
    EXPECT_TRUE(player->N6->isChecked());
    EXPECT_FALSE(player->core().state().playing);
}

TEST_F(Commands, PausingWithoutPopupMenuShowsTheControlWindow) {
    // Only a stored 1 shows it; another value but 0 leaves the menu item to the viewer.
    for (int controlEnabled : {1, 0, 2}) {
        rec::SectionOptions o = windowedOptions();
        o.settings.popupMenuEnabled = 0;
        o.settings.controlWindowEnabled = controlEnabled;
        open(singlePlayer(32, 24, 6, o));
        EXPECT_FALSE(control->SpeedButton1->isEnabled());
        EXPECT_FALSE(player->popupMenuAttached);
        EXPECT_EQ(player->N11->isEnabled(), controlEnabled != 0);
        // Playback runs from the start, so this first click pauses. A stored 1 then shows the
        // window, 0 leaves it hidden with its item disabled, and 2 leaves it hidden with its item
        // enabled.
        player->N6Click();
        EXPECT_EQ(control->isVisible(), controlEnabled == 1);
    }
}

TEST_F(Commands, ControlWindowAtStartIsShownAtTheScreensCorner) {
    rec::SectionOptions o = windowedOptions();
    o.settings.controlWindowAtStart = 1;
    open(singlePlayer(32, 24, 6, o));
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(player->N11->isChecked());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect frame = control->frameGeometry();
    // The frame, title bar included, ends 50 pixels from the right edge and 100 from the bottom.
    // On a 1920x1080 screen a 300x100 frame would start at (1570, 880).
    EXPECT_EQ(frame.topLeft(), QPoint(screen.width() - frame.width() - 50, screen.height() - frame.height() - 100));
    EXPECT_EQ(control->TrackBar1->maximum(), 0) << "one key-frame pair";
}

TEST_F(Commands, ControlWindowItemShowsAndHidesIt) {
    open(singlePlayer(32, 24, 6, windowedOptions()));
    ASSERT_FALSE(control->isVisible());
    player->N11Click();
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(player->N11->isChecked());
    // This way of closing doesn't pass through N11Click, so the check mark has to follow the
    // window's visibility and not the clicks on the item.
    control->close();  // its own close box
    EXPECT_FALSE(control->isVisible());
    EXPECT_FALSE(player->N11->isChecked());
}

// Keys beside Esc do what their command does, on the same player.
TEST_F(Commands, KeysAreShortcutsForTheirCommands) {
    struct Case {
        const char* name;
        int key;
        // Takes the windows as arguments because the table is built before open() has made them,
        // and both because the frame steps are handled by the control window.
        std::function<void(TPlayForm&, TControlForm&)> command;
    };
    const Case cases[] = {
        {"Space", Qt::Key_Space, [](TPlayForm& p, TControlForm&) { p.N6Click(); }},
        {"F", Qt::Key_F, [](TPlayForm& p, TControlForm&) { p.N1Click(); }},
        {"F11", Qt::Key_F11, [](TPlayForm& p, TControlForm&) { p.N1Click(); }},
        {"Home", Qt::Key_Home, [](TPlayForm& p, TControlForm&) { p.N4Click(); }},
        {"Left", Qt::Key_Left, [](TPlayForm&, TControlForm& c) { c.SpeedButton5Click(); }},
        {"Right", Qt::Key_Right, [](TPlayForm&, TControlForm& c) { c.SpeedButton6Click(); }},
    };
    const Blob file = singlePlayer(32, 24, 20, windowedOptions());
    // Hides the fixture's state() on purpose: the comparison here is of the core's values and the
    // picture, not of check marks.
    auto state = [this] {
        const player::PlaybackState s = player->core().state();
        return std::tuple(s.paused, s.menu.fullScreen, s.nextFrame, shown());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(file);
        // Brings nextFrame to 6, which leaves room to step either way and makes a restart visible.
        step(5);
        const auto before = state();
        c.command(*player, *control);
        const auto byCommand = state();
        // Without this a command that did nothing would let an ignored key pass as its equal.
        ASSERT_NE(byCommand, before);
        open(file);
        step(5);
        press(c.key);
        EXPECT_EQ(state(), byCommand);
        EXPECT_FALSE(player->isClosing());
    }
}

// The keys and the menu of watching at one's own pace.
TEST_F(Commands, SpeedSectionAndMarkKeysAndTheSpeedMenu) {
    rec::SectionOptions o = windowedOptions();
    // Marks on frames 3 and 9. A jump shows the marked frame, so nextFrame is one more: 4 and 10
    // below.
    o.marks = {rec::testing::clickMark(3, 5, 5), rec::testing::clickMark(9, 5, 5)};
    open(singlePlayer(32, 24, 20, o));
    auto rate = [this] { return player->core().state().rate; };
    press(Qt::Key_BracketRight);
    EXPECT_EQ(rate(), 1.25);
    press(Qt::Key_BracketRight);
    EXPECT_EQ(rate(), 1.5);
    // Three presses take the rate from 1.5 through 1.25 and 1 to 0.75, so normal speed is one of
    // the steps and not skipped.
    press(Qt::Key_BracketLeft);
    press(Qt::Key_BracketLeft);
    press(Qt::Key_BracketLeft);
    EXPECT_EQ(rate(), 0.75);
    EXPECT_EQ(control->windowTitle(), QStringLiteral("控制  0.75×")) << "the control window shows the rate";
    press(Qt::Key_Backspace);
    EXPECT_EQ(rate(), 1);
    EXPECT_EQ(control->windowTitle(), QStringLiteral("控制"));
    // The menu's items, checked as the rate is.
    const QList<QAction*> items = player->SpeedMenu->actions();
    // Stops the test here if the count is off, since the indexes below would otherwise run past
    // the list.
    ASSERT_EQ(items.size(), 6);
    items[4]->trigger();  // 1.5x
    EXPECT_EQ(rate(), 1.5);
    EXPECT_TRUE(items[4]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());
    // Jumping to a mark also pauses, so the viewer stays on the marked frame.
    press(Qt::Key_Period);
    EXPECT_EQ(player->core().state().nextFrame, 4);
    EXPECT_TRUE(player->core().state().paused);
    press(Qt::Key_Period);
    EXPECT_EQ(player->core().state().nextFrame, 10);
    press(Qt::Key_Comma);
    EXPECT_EQ(player->core().state().nextFrame, 4);

    open(threeSectionPlayer(0));
    press(Qt::Key_PageDown);
    EXPECT_EQ(player->core().state().section, 1);
    press(Qt::Key_PageUp);
    EXPECT_EQ(player->core().state().section, 0);
}

TEST_F(Commands, EscClosesOtherKeysDoNothingAndAHeldKeyTogglesOnce) {
    open(singlePlayer(32, 24, 20, windowedOptions()));
    step(5);
    press(Qt::Key_A);
    press(Qt::Key_Up);
    EXPECT_FALSE(player->core().state().paused);
    EXPECT_EQ(player->core().state().nextFrame, 6);
    press(Qt::Key_Space);
    // Counted as a second press, the repeat would resume playback at once.
    press(Qt::Key_Space, true);  // held down
    EXPECT_TRUE(player->core().state().paused);
    press(Qt::Key_Right);
    // Frame steps do follow a held key, unlike the pause: nextFrame goes from 6 to 7 and then 8.
    press(Qt::Key_Right, true);
    EXPECT_EQ(player->core().state().nextFrame, 8);
    EXPECT_FALSE(player->isClosing());
    press(Qt::Key_Escape);
    EXPECT_TRUE(player->isClosing());
}

// Qt delivers a double click as press, release, double click, release; the
// picture sees one click in it.
TEST_F(Commands, DoubleClickOnThePicturePausesOnce) {
    open(singlePlayer(32, 24, 20, windowedOptions()));
    auto mouse = [this](QEvent::Type type) {
        const QPointF at(5, 5);
        // The last button argument is the set still held after the event, which is why a release
        // passes none.
        QMouseEvent e(type, at, player->Image1->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(player->Image1, &e);
    };
    // The first double click must pause and the second resume. If the second release counted as a
    // click too, each round would toggle twice and end where it began.
    for (bool paused : {true, false}) {
        mouse(QEvent::MouseButtonPress);
        mouse(QEvent::MouseButtonRelease);
        mouse(QEvent::MouseButtonDblClick);
        mouse(QEvent::MouseButtonRelease);
        EXPECT_EQ(player->core().state().paused, paused);
    }
}

}  // namespace
