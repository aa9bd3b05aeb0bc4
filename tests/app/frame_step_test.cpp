// What the windows show of a frame step: the control window's readout, the
// title, and the overlays as the window's drawer writes them. The step's rules
// are the core's (tests/player/frame_step_test.cpp).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

class FrameStep : public PlayerTest {};

// The play time goes to the control window; the window's title, which the
// task bar shows, and the message boxes' title stay the recording's title.
TEST_F(FrameStep, ControlWindowShowsTheReadoutAndTheTitleStaysTheRecordings) {
    rec::SectionOptions o = windowedOptions(333);
    o.settings.setWindowTitle("Demo");
    open(singlePlayer(64, 48, 12, o));
    step(10);  // shows frame 10
    EXPECT_EQ(control->Label1->text(), QStringLiteral("帧: 11/12 时间: 0:3/0:3"));
    EXPECT_EQ(player->windowTitle(), QStringLiteral("Demo"));
    ASSERT_NE(player->windowHandle(), nullptr);
    EXPECT_EQ(player->windowHandle()->title(), QStringLiteral("Demo"));
    recplatform::setMessageHook({});
    QString boxTitle;
    QTimer::singleShot(0, [&boxTitle] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxTitle = box->windowTitle();
            box->close();
        }
    });
    recplatform::showMessage(QStringLiteral("failed2"), player.get());
    EXPECT_EQ(boxTitle, QStringLiteral("Demo"));
}

TEST_F(FrameStep, TheWindowsDrawerWritesCaptionReadoutAndRings) {
    // The core's tests draw text as blocks; here the fonts and rings are real.
    rec::SectionOptions o = windowedOptions();
    o.settings.showTime = 1;
    o.settings.drawMarks = 1;
    rec::testing::setCaption(o, "Hello", 70, 40, 12, "Arial", 0x0000FF);  // red
    o.marks = {rec::testing::clickMark(2, 40, 30, "3")};
    open(singlePlayer(160, 64, 6, o));
    step(2);
    const rec::Image& fb = player->core().frameBuffer();
    const rec::Image plain = expectedAt(2, false);
    int readout = 0, captionRed = 0, elsewhere = 0;
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x) {
            if (fb.at(x, y) == plain.at(x, y)) continue;
            if (x >= 60 && y < 20) ++readout;
            else if (x >= 70 && y >= 40) captionRed += (fb.at(x, y) & 0xFFFFFF) == 0xFF0000;
            else ++elsewhere;
        }
    EXPECT_GT(readout, 0) << "the readout is drawn in its area";
    EXPECT_GT(captionRed, 10) << "the caption in its colour, right of and below its place";
    EXPECT_EQ(elsewhere, 0);
    // The double ring of the mark, on the picture box only.
    auto rgb = [&](int x, int y) { return shown().at(x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(40, 30 - 15), 0xFF0000u);
    EXPECT_EQ(rgb(40 - 15, 30), 0xFF0000u);
    EXPECT_EQ(rgb(40, 30 - 20), 0xFF0000u);
}

TEST_F(FrameStep, PictureBoxFollowsTheScreenThroughStepsGlideAndJumps) {
    // The box copies only what the core reports changed: after each step it
    // must still hold the core's whole screen.
    rec::SectionOptions o = windowedOptions(333);
    o.keyFrameSpacing = 4;
    o.settings.showTime = 1;
    o.settings.drawMarks = 1;
    o.caption.captionText = "Hello";
    o.marks = {rec::testing::clickMark(2, 40, 30, "3")};
    glideSubSteps = true;
    open(singlePlayer(160, 64, 12, o));
    ASSERT_EQ(player->core().state().glide.stepsPerFrame, 8);
    EXPECT_EQ(shown(), player->core().screen());
    for (int k = 1; k < 6; ++k) {
        step();
        ASSERT_EQ(shown(), player->core().screen()) << "frame " << k;
        for (int s = 1; s < 8; ++s) {
            player->core().onCursorTick();
            ASSERT_EQ(shown(), player->core().screen()) << "frame " << k << " sub-step " << s;
        }
    }
    player->core().showFrameAt(2);
    EXPECT_EQ(shown(), player->core().screen());
    control->TrackBar1->setValue(2);
    EXPECT_EQ(shown(), player->core().screen());
    player->N10Click();
    step();
    EXPECT_EQ(shown(), player->core().screen());
}

}  // namespace
