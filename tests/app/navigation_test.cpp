// The control window's navigation: the step buttons, go-to-frame, the position
// strip, the track bar, the section items, the rebuild's bar. What showing,
// stepping and jumping do is the core's (tests/player/navigation_test.cpp).
#include <QLineEdit>
#include <QMenu>

#include "control/section_items.h"
#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

class Navigation : public PlayerTest {
protected:
    // 14 frames, key frames at 0, 4, 8 and 12, 100 ms apart.
    void openKeyed() {
        rec::SectionOptions o = windowedOptions(100);
        o.keyFrameSpacing = 4;
        open(singlePlayer(64, 48, 14, o));
    }
};

TEST_F(Navigation, StepButtonsPauseAndStepBothWays) {
    openKeyed();
    control->SpeedButton5Click();  // 前一帧 on the first frame: only pauses
    EXPECT_TRUE(player->N6->isChecked());
    EXPECT_EQ(player->core().state().nextFrame, 1);
    control->SpeedButton6Click();  // 后一帧
    EXPECT_EQ(player->core().state().nextFrame, 2);
    EXPECT_EQ(shown(), expectedAt(1));
    control->SpeedButton5Click();  // back to frame 0
    EXPECT_EQ(player->core().state().nextFrame, 1);
    EXPECT_EQ(shown(), expectedAt(0));
    EXPECT_TRUE(player->N6->isChecked());
}

TEST_F(Navigation, StepButtonsStepWithoutPausingInFastPlay) {
    openKeyed();
    player->N12Click();
    control->SpeedButton6Click();
    EXPECT_FALSE(player->N6->isChecked());
    EXPECT_TRUE(player->core().state().playing);
    EXPECT_EQ(player->core().state().nextFrame, 2);
}

TEST_F(Navigation, GoToFrameChecksTheNumber) {
    openKeyed();
    step(5);  // frame 5 on screen
    struct Case {
        const char* text;
        int nextAfter;  // 0: rejected
    };
    const Case cases[] = {{"0", 0},   {"-3", 0}, {"15", 0},  {"", 0},
                          {"abc", 0}, {"3x", 0}, {"10", 10}, {"10", 10},  // the frame on screen again
                          {"11", 10}};  // the one the next step shows: nothing happens
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        const rec::Image before = shown();
        const std::int32_t next = player->core().state().nextFrame;
        control->Edit1->setText(QString::fromUtf8(c.text));
        control->Button10Click();
        EXPECT_TRUE(player->N6->isChecked());
        if (c.nextAfter == 0) {
            EXPECT_EQ(messages, QStringList{QStringLiteral("输入的数据有误")});
            EXPECT_EQ(player->core().state().nextFrame, next);
            EXPECT_EQ(shown(), before);
        } else {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(player->core().state().nextFrame, c.nextAfter);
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
    EXPECT_EQ(player->core().state().nextFrame, 1) << "dragging does not change the picture";
    control->Image1MouseUp(139);
    EXPECT_EQ(player->core().state().nextFrame, 162);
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

TEST_F(Navigation, TrackBarShowsTheCoresThumbAndJumpsWhenMoved) {
    // At the opening: the key frame of the play range's first frame.
    rec::SectionOptions o = windowedOptions(100);
    o.keyFrameSpacing = 4;
    open(singlePlayer(64, 48, 14, o), "playfromto(6,9)");
    EXPECT_EQ(control->TrackBar1->maximum(), 3);
    EXPECT_EQ(control->TrackBar1->value(), 1);

    openKeyed();
    control->show();
    player->core().showFrameAt(13);
    EXPECT_EQ(control->TrackBar1->value(), 3);
    EXPECT_EQ(control->trackPosition(), 3);
    control->TrackBar1->setValue(2);  // the viewer's move: key frame 8
    EXPECT_EQ(player->core().state().nextFrame, 9);
    EXPECT_EQ(shown(), player->core().screen());
    EXPECT_EQ(control->trackPosition(), 2);
    // The core's own moves start no jump: frame 13 stays, where key frame 3's
    // jump would show 12.
    player->core().showFrameAt(13);
    EXPECT_EQ(control->TrackBar1->value(), 3);
    EXPECT_EQ(player->core().state().nextFrame, 14);

    // One rule for the thumb: the last key frame at or before the frame shown,
    // after a seek as after showing the window again.
    player->core().showFrameAt(5);
    EXPECT_EQ(control->TrackBar1->value(), 1);
    control->close();
    control->show();
    EXPECT_EQ(control->TrackBar1->value(), 1);
    EXPECT_EQ(player->core().state().nextFrame, 6);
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

TEST_F(Navigation, SectionItemsOfBothMenusSwitchAndClearTheTransportsMarks) {
    std::vector<rec::SectionWriter> writers;
    for (int i = 0; i < 3; ++i)
        writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 6), windowedOptions()));
    open(
        rec::writePlayerFile({}, {{"a", &writers[0]}, {"b", &writers[1]}, {"c", &writers[2]}}, {.multiSection = true}));
    player->N6Click();
    control->PopupMenu1->actions().at(3)->trigger();  // the control window's third section
    EXPECT_EQ(player->core().state().section, 2);
    EXPECT_EQ(control->SpeedButton2->text(), QStringLiteral("3/3节"));
    EXPECT_FALSE(player->N6->isChecked());
    EXPECT_FALSE(control->ToolButton2->isChecked());
    player->N12Click();
    for (QAction* a : player->PopupMenu1->actions())
        if (sectionOf(*a) == 0) a->trigger();  // the popup menu's first section
    EXPECT_EQ(player->core().state().section, 0);
    EXPECT_EQ(control->SpeedButton2->text(), QStringLiteral("1/3节"));
    EXPECT_FALSE(player->N12->isChecked());
    EXPECT_FALSE(control->ToolButton7->isChecked());
    QAction cover(QStringLiteral("封面"));  // an item that is no section's
    control->N1Click(&cover);
    control->N1Click(control->N1);  // the hidden holder
    EXPECT_EQ(player->core().state().section, 0);
}

TEST_F(Navigation, RebuildDrawsItsBarAcrossTheStrip) {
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
