// The popup menu's commands: pause, fast play and restart with their check
// marks, enabled states, control-window buttons and sound commands; the option
// toggles; the keyboard.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QMenu>
#include <QToolButton>

#include "player_fixture.h"

namespace {

using namespace player_testing;

class Commands : public PlayerTest {
protected:
    void openWithAudio(std::int32_t interval = 100) {
        rec::SectionOptions o = windowedOptions(interval);
        o.wav = rec::testing::wavBytes(2000);
        open(singlePlayer(64, 48, 20, o));
        audio.clear();
    }
    struct State {
        int playing;
        bool paused, fast, pauseEnabled, fastEnabled;
        bool button2Down, button7Down, button2Enabled, button7Enabled;
        bool operator==(const State&) const = default;
    };
    State state() const {
        return State{player->core().playing, player->N6->isChecked(), player->N12->isChecked(), player->N6->isEnabled(),
                     player->N12->isEnabled(), control->ToolButton2->isChecked(), control->ToolButton7->isChecked(),
                     control->ToolButton2->isEnabled(), control->ToolButton7->isEnabled()};
    }
    static constexpr State kPlaying{1, false, false, true, true, false, false, true, true};
    static constexpr State kPaused{0, true, false, true, false, true, false, true, false};
    static constexpr State kFast{1, false, true, false, true, false, true, false, true};
};

TEST_F(Commands, PopupMenuHoldsTheItemsInTheirOrder) {
    open(singlePlayer(64, 48, 4, windowedOptions()));
    QStringList names, texts;
    for (QAction* a : player->PopupMenu1->actions()) {
        names << a->objectName();
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(names.join(' '), QStringLiteral("N1 N10 N2 N3 N9 N4 N6 N12 N5 N11 N14 N7 N8 N13"));
    EXPECT_EQ(texts.join(' '), QStringLiteral("全屏幕 显示时间 自动缩放 循环播放 - 重新开始 暂停 快速播放 - 控制窗体 - "
                                              "结束自动退出 退出 -"));
}

TEST_F(Commands, PauseFastPlayAndRestartFollowTheStateTable) {
    openWithAudio(100);
    step(19);  // nextFrame 20
    ASSERT_EQ(state(), kPlaying);

    player->N6Click();  // pause
    EXPECT_EQ(state(), kPaused);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop"}));
    player->N6Click();  // resume at the next frame's position
    EXPECT_EQ(state(), kPlaying);
    EXPECT_EQ(audio.back(), "play 2000");

    audio.clear();
    player->N12Click();  // fast play
    EXPECT_EQ(state(), kFast);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop"}));
    player->Image1->onClick();  // the picture's click: pause is disabled
    EXPECT_EQ(state(), kFast);
    player->N12Click();
    EXPECT_EQ(state(), kPlaying);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop", "stop", "play 2000"}));

    // Restart while playing: key frame 0 shown, the sound from frame 1.
    audio.clear();
    player->N4Click();
    EXPECT_EQ(player->core().nextFrame, 1);
    EXPECT_EQ(player->core().frameBuffer(), expectedAt(0, false));
    EXPECT_EQ(audio, (std::vector<std::string>{"stop", "play 100"}));
    EXPECT_EQ(state(), kPlaying);
}

TEST_F(Commands, RestartKeepsPauseAndFastPlayAndTheSoundStopped) {
    openWithAudio();
    for (bool fast : {false, true}) {
        step(5);
        if (fast) player->N12Click();
        else player->N6Click();
        audio.clear();
        ASSERT_EQ(control->TrackBar1->value(), 0);
        player->N4Click();  // the thumb already at 0: the handler is called directly
        EXPECT_EQ(player->core().nextFrame, 1);
        EXPECT_EQ(player->core().frameBuffer(), expectedAt(0, false));
        EXPECT_TRUE(audio.empty());
        EXPECT_EQ(state(), fast ? kFast : kPaused);
        if (fast) player->N12Click();
        else player->N6Click();
    }
}

TEST_F(Commands, ASectionWithoutSoundSendsNoSoundCommand) {
    open(singlePlayer(64, 48, 10, windowedOptions()));
    step(3);
    player->N6Click();
    player->N6Click();
    player->N12Click();
    player->N12Click();
    player->N4Click();
    player->close();
    EXPECT_TRUE(audio.empty());
}

TEST_F(Commands, FastPlayRunsTheFrameTimerAtAFifthOfTheInterval) {
    for (auto [interval, period] : {std::pair{100, 20}, {104, 20}, {9, 1}, {4, 1}}) {
        open(singlePlayer(32, 24, 3, windowedOptions(interval)), {}, true);
        const std::uint32_t before = player->core().frameTimerId;
        const int timers = recplatform::liveTimerCount();
        player->N12Click();
        EXPECT_NE(player->core().frameTimerId, before);
        EXPECT_EQ(player->core().frameTimerPeriod, period) << interval;
        EXPECT_EQ(recplatform::liveTimerCount(), timers) << "the old frame timer is gone";
        player->N12Click();
        EXPECT_EQ(player->core().frameTimerPeriod, interval);
        player->close();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    }
}

TEST_F(Commands, LoopAndExitAtEndSetEachOtherOpposite) {
    rec::SectionOptions o = windowedOptions();
    o.settings.loopPlay = 1;
    o.settings.exitAtEnd = 1;  // both may start checked
    open(singlePlayer(32, 24, 3, o));
    EXPECT_TRUE(player->N3->isChecked());
    EXPECT_TRUE(player->N7->isChecked());
    player->N3Click();
    EXPECT_FALSE(player->N3->isChecked());
    EXPECT_TRUE(player->N7->isChecked());
    EXPECT_EQ(player->core().playSettings.loopPlay, 0);
    EXPECT_EQ(player->core().playSettings.exitAtEnd, 1);
    player->N7Click();
    EXPECT_TRUE(player->N3->isChecked());
    EXPECT_FALSE(player->N7->isChecked());
    EXPECT_EQ(player->core().playSettings.loopPlay, 1);
    player->N10Click();
    EXPECT_EQ(player->core().playSettings.showTime, 1);
    EXPECT_TRUE(player->N10->isChecked());
}

TEST_F(Commands, MenuItemsKeepTheCheckMarkTheirHandlerGives) {
    open(singlePlayer(32, 24, 6, windowedOptions()));
    player->N3->trigger();  // through the menu: Qt's own toggle must not count twice
    EXPECT_TRUE(player->N3->isChecked());
    EXPECT_FALSE(player->N7->isChecked());
    player->N6->trigger();
    EXPECT_TRUE(player->N6->isChecked());
    EXPECT_EQ(player->core().playing, 0);
}

TEST_F(Commands, PausingWithoutPopupMenuShowsTheControlWindow) {
    for (int controlEnabled : {1, 0}) {
        rec::SectionOptions o = windowedOptions();
        o.settings.popupMenuEnabled = 0;
        o.settings.controlWindowEnabled = controlEnabled;
        open(singlePlayer(32, 24, 6, o));
        EXPECT_FALSE(control->SpeedButton1->isEnabled());
        EXPECT_FALSE(player->popupMenuAttached);
        EXPECT_EQ(player->N11->isEnabled(), controlEnabled == 1);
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
    EXPECT_EQ(frame.topLeft(), QPoint(screen.width() - frame.width() - 50, screen.height() - frame.height() - 100));
    EXPECT_EQ(control->TrackBar1->maximum(), 0) << "one key-frame pair";
}

TEST_F(Commands, ControlWindowItemShowsAndHidesIt) {
    open(singlePlayer(32, 24, 6, windowedOptions()));
    ASSERT_FALSE(control->isVisible());
    player->N11Click();
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(player->N11->isChecked());
    control->close();  // its own close box
    EXPECT_FALSE(control->isVisible());
    EXPECT_FALSE(player->N11->isChecked());
}

TEST_F(Commands, EscClosesAndOtherKeysDoNothing) {
    open(singlePlayer(32, 24, 6, windowedOptions()));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(player.get(), &space);
    EXPECT_FALSE(player->isClosing());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(player.get(), &esc);
    EXPECT_TRUE(player->isClosing());
}

}  // namespace
