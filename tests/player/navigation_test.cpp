// The control window's navigation: showing any frame, stepping, go-to-frame,
// the position strip and the track bar's jump to a key frame.
#include <QLineEdit>
#include <QMenu>

#include "player_fixture.h"

namespace {

using namespace player_testing;

class Navigation : public PlayerTest {
protected:
    // 14 frames, key frames at 0, 4, 8 and 12 (or only at 0), 100 ms apart.
    void openKeyed(int spacing = 4, bool withAudio = false) {
        rec::SectionOptions o = windowedOptions(100);
        o.keyFrameSpacing = spacing;
        if (withAudio) o.wav = rec::testing::wavBytes(3000);
        open(singlePlayer(64, 48, 14, o));
        audio.clear();
    }
};

TEST_F(Navigation, ShowFrameAtShowsAnyFrameAndLeavesTheStreamForTheNextStep) {
    struct Case {
        int spacing, from, target, thumb;
    };
    const Case cases[] = {
        {4, 6, 0, 0},    // frame 0: nothing rebuilt, the step decodes the full picture
        {4, 2, 5, 2},    // the frame after a key frame
        {4, 1, 13, 3},   // beyond the last key frame
        {4, 10, 9, 3},   // backwards
        {0, 3, 11, 0},   // a single pair: rebuilt from frame 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " to " << c.target);
        openKeyed(c.spacing);
        control->show();
        step(c.from);
        player->core().showFrameAt(c.target);
        EXPECT_EQ(player->core().nextFrame, c.target + 1);
        EXPECT_EQ(shown(), expectedAt(c.target));
        EXPECT_EQ(control->TrackBar1->value(), c.thumb);
        EXPECT_EQ(control->trackPosition, c.thumb);
        if (c.target + 1 < 14) {
            step();
            EXPECT_EQ(shown(), expectedAt(c.target + 1));
        }
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(Navigation, StepButtonsPauseAndStopAtTheEnds) {
    openKeyed();
    control->SpeedButton5Click();  // 前一帧 on the first frame: only pauses
    EXPECT_TRUE(player->N6->isChecked());
    EXPECT_EQ(player->core().nextFrame, 1);
    control->SpeedButton6Click();  // 后一帧
    EXPECT_EQ(player->core().nextFrame, 2);
    EXPECT_EQ(shown(), expectedAt(1));
    control->SpeedButton5Click();  // back to frame 0
    EXPECT_EQ(player->core().nextFrame, 1);
    EXPECT_EQ(shown(), expectedAt(0));
    for (int i = 0; i < 20; ++i) control->SpeedButton6Click();
    EXPECT_EQ(player->core().nextFrame, 14) << "the last frame; the end is never reached by stepping";
    EXPECT_FALSE(player->isClosing());
    EXPECT_EQ(shown(), expectedAt(13));
    EXPECT_TRUE(player->N6->isChecked());
}

TEST_F(Navigation, StepButtonsStepWithoutPausingInFastPlay) {
    openKeyed();
    player->N12Click();
    control->SpeedButton6Click();
    EXPECT_FALSE(player->N6->isChecked());
    EXPECT_EQ(player->core().playing, 1);
    EXPECT_EQ(player->core().nextFrame, 2);
}

TEST_F(Navigation, GoToFrameChecksTheNumber) {
    openKeyed();
    step(5);  // frame 5 on screen
    struct Case {
        const char* text;
        int nextAfter;  // 0: rejected
    };
    const Case cases[] = {{"0", 0}, {"-3", 0}, {"15", 0}, {"", 0}, {"abc", 0}, {"3x", 0},
                          {"10", 10}, {"10", 10},  // the frame on screen again
                          {"11", 10}};             // the one the next step shows: nothing happens
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        const rec::Image before = shown();
        const std::int32_t next = player->core().nextFrame;
        control->Edit1->setText(QString::fromUtf8(c.text));
        control->Button10Click();
        EXPECT_TRUE(player->N6->isChecked());
        if (c.nextAfter == 0) {
            EXPECT_EQ(messages, QStringList{QStringLiteral("输入的数据有误")});
            EXPECT_EQ(player->core().nextFrame, next);
            EXPECT_EQ(shown(), before);
        } else {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(player->core().nextFrame, c.nextAfter);
            EXPECT_EQ(shown(), expectedAt(c.nextAfter - 1));
        }
    }
}

TEST_F(Navigation, ClickIntoEdit1PausesAndSelectsTheNumber) {
    openKeyed();
    control->show();
    control->Edit1->setText("7");
    control->Edit1Click();
    EXPECT_TRUE(player->N6->isChecked());
    EXPECT_EQ(control->Edit1->selectedText(), QStringLiteral("7"));
    control->Edit1->deselect();
    control->Edit1Click();  // already paused: an ordinary click
    EXPECT_TRUE(player->N6->isChecked());
    EXPECT_TRUE(control->Edit1->selectedText().isEmpty());
}

TEST_F(Navigation, StripMapsColumnsToFramesAndBack) {
    open(singlePlayer(16, 12, 321, windowedOptions()));
    EXPECT_EQ(control->stripFrameAt(139), 161);
    EXPECT_EQ(control->stripFrameAt(274), 320);
    EXPECT_EQ(control->stripFrameAt(2), 0);
    EXPECT_EQ(control->stripFrameAt(-40), 0);
    EXPECT_EQ(control->Image1->markX(160, 320), 138);
    control->Image1MouseDown();
    EXPECT_TRUE(player->N6->isChecked());
    control->Image1MouseMove(139, Qt::NoButton);
    EXPECT_NE(control->Edit1->text(), QStringLiteral("162"));
    control->Image1MouseMove(139, Qt::LeftButton);
    EXPECT_EQ(control->Edit1->text(), QStringLiteral("162"));
    EXPECT_EQ(player->core().nextFrame, 1) << "dragging does not change the picture";
    control->Image1MouseUp(139);
    EXPECT_EQ(player->core().nextFrame, 162);
    EXPECT_EQ(shown(), expectedAt(161));
}

TEST_F(Navigation, StripOfASingleFrameRecordingMarksTheLeftEnd) {
    open(singlePlayer(16, 12, 1, windowedOptions()));
    control->SpeedButton4->setChecked(true);
    control->SpeedButton4Click();
    EXPECT_EQ(control->height(), TControlForm::kOpenHeight);
    EXPECT_EQ(control->Image1->markX(0, 0), 0);
    EXPECT_EQ(control->Edit1->text(), QStringLiteral("1"));
    control->Image1MouseUp(200);
    EXPECT_EQ(control->stripFrameAt(200), 0);
}

TEST_F(Navigation, TrackBarJumpsToAKeyFrameAndResynchronisesOnlyWhilePlaying) {
    struct Case {
        const char* state;
        std::vector<std::string> audio;
    };
    const Case cases[] = {{"playing", {"stop", "play 900"}}, {"paused", {}}, {"fast", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        openKeyed(4, true);
        control->show();
        step(2);
        const double targetX = player->core().cursorToX, targetY = player->core().cursorToY;
        if (std::string(c.state) == "paused") player->N6Click();
        if (std::string(c.state) == "fast") player->N12Click();
        audio.clear();
        control->TrackBar1->setValue(2);  // key frame 8
        EXPECT_EQ(player->core().nextFrame, 9);
        EXPECT_EQ(player->core().frameBuffer(), expectedAt(8, false));
        EXPECT_EQ(audio, c.audio);
        EXPECT_EQ(player->core().skipCounter, 0);
        EXPECT_EQ(player->core().cursorStep, player->core().cursorStepCount) << "no glide for the jumped-to frame";
        // The cursor stands where the target was before the jump.
        rec::Image expected = expectedAt(8, false);
        rec::drawImageBlended(expected, player->core().builder()->cursorIcon(), static_cast<int>(targetX),
                              static_cast<int>(targetY));
        EXPECT_EQ(shown(), expected);
        step();
        EXPECT_EQ(shown(), expectedAt(9));
        // A programmatic move to the stored position starts nothing.
        control->trackPosition = 3;
        control->TrackBar1->setValue(3);
        EXPECT_EQ(player->core().nextFrame, 10);
    }
}

TEST_F(Navigation, FoldOutPanelFollowsPlayback) {
    openKeyed();
    control->show();
    control->SpeedButton4->setChecked(true);
    control->SpeedButton4Click();
    EXPECT_EQ(control->height(), TControlForm::kOpenHeight);
    step(5);
    EXPECT_EQ(control->Edit1->text(), QStringLiteral("6"));
    EXPECT_EQ(control->TrackBar1->value(), 1) << "the thumb moved on at key frame 4";
    control->SpeedButton4->setChecked(false);
    control->SpeedButton4Click();
    EXPECT_EQ(control->height(), TControlForm::kFoldedHeight);
    step();
    EXPECT_EQ(control->Edit1->text(), QStringLiteral("6")) << "stale while folded";
}

TEST_F(Navigation, SectionItemsSwitchAndResetTheTransport) {
    std::vector<rec::SectionWriter> writers;
    for (int i = 0; i < 3; ++i)
        writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 6), windowedOptions()));
    open(rec::writePlayerFile({}, {{"a", &writers[0]}, {"b", &writers[1]}, {"c", &writers[2]}}, {.multiSection = true}));
    QAction* third = control->PopupMenu1->actions().at(3);
    for (const char* before : {"paused", "fast"}) {
        SCOPED_TRACE(before);
        if (std::string(before) == "paused") player->N6Click();
        else player->N12Click();
        third->trigger();
        EXPECT_EQ(player->core().currentSection, 2);
        EXPECT_EQ(control->SpeedButton2->text(), QStringLiteral("3/3节"));
        EXPECT_FALSE(player->N6->isChecked());
        EXPECT_FALSE(player->N12->isChecked());
        EXPECT_EQ(player->core().playing, 1);
        EXPECT_EQ(player->core().nextFrame, 1);
    }
    QAction cover;
    cover.setToolTip(QStringLiteral("封面"));
    control->N1Click(&cover);
    EXPECT_EQ(player->core().currentSection, 2);
}

}  // namespace

namespace {

using namespace player_testing;

class SeekCache : public PlayerTest {};

TEST_F(SeekCache, PicturesAreTheSameWithTheCacheAfterOnePass) {
    rec::SectionOptions o = windowedOptions();
    o.keyFrameSpacing = 0;  // one key frame: without the cache every seek starts at frame 0
    open(singlePlayer(48, 32, 200, o));
    step(199);  // one pass of playback
    ASSERT_NE(player->core().seekCache(), nullptr);
    EXPECT_EQ(player->core().seekCache()->size(), 199u / player->core().seekCache()->spacing());
    for (std::int32_t t : {0, 1, 15, 16, 17, 100, 150, 198, 199, 37}) {
        player->core().showFrameAt(t);
        ASSERT_EQ(shown(), expectedAt(t)) << t;
        ASSERT_EQ(player->core().frameBuffer(), expectedAt(t, false)) << t;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SeekCache, PicturesKeptAfterATrackBarJumpAreRight) {
    rec::SectionOptions o = windowedOptions();
    o.keyFrameSpacing = 50;
    open(singlePlayer(48, 32, 200, o));
    control->show();
    control->TrackBar1->setValue(1);  // key frame 50, its cursor passed over
    step(30);                         // past frame 64, which the cache keeps
    ASSERT_NE(player->core().seekCache()->nearest(70), nullptr);
    EXPECT_EQ(player->core().seekCache()->nearest(70)->frame, 64);
    EXPECT_EQ(player->core().seekCache()->nearest(70)->state.cursor.x, 64 * 2 - 3);
    player->core().showFrameAt(70);
    EXPECT_EQ(shown(), expectedAt(70));
}

TEST_F(SeekCache, RebuildDrawsItsBarAcrossTheStrip) {
    rec::SectionOptions o = windowedOptions();
    open(singlePlayer(16, 12, 120, o));
    control->show();
    player->core().showFrameAt(100);
    // The panel is folded, so the frame step leaves the strip as the rebuild drew it.
    const QImage& strip = control->Image1->canvas();
    EXPECT_EQ(strip.pixelColor(270, 20), QColor(Qt::blue));
    EXPECT_EQ(strip.pixelColor(3, 20), QColor(Qt::blue));
}

}  // namespace
