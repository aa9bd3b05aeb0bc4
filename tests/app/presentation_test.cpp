// Where the picture box sits: the opening's layout, a resize, full screen and
// auto scale; and the window options the first section applies.
#include <QGuiApplication>
#include <QScreen>

#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

// Each test opens a generated recording through the shared fixture, then resizes the window or
// calls a menu item's click handler. It checks the result from two sides: the box's geometry and
// pixels, and the core's state. The core's scaledView says whether the picture is stretched, and
// its gate says whether frame steps are held.
class Presentation : public PlayerTest {};

TEST_F(Presentation, OpeningGivesTheClientAreaThePictureSize) {
    rec::SectionOptions o = windowedOptions();
    // Red sits in the low byte and blue in the high one, so 0x00FF0000 must come out as QColor(0,
    // 0, 255).
    o.settings.windowColor = 0x00FF0000;  // blue
    o.settings.setWindowTitle("T");
    open(singlePlayer(120, 80, 3, o));
    EXPECT_EQ(player->size(), QSize(120, 80));
    EXPECT_EQ(player->Image1->geometry(), QRect(0, 0, 120, 80));
    EXPECT_EQ(player->Image1->shown().width, 120);
    EXPECT_FALSE(player->core().state().scaledView);
    EXPECT_FALSE(player->N1->isChecked());
    EXPECT_EQ(player->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_FALSE(player->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(Presentation, ResizeCentresOrPinsAndStretchesWithAutoScale) {
    struct Case {
        const char* name;
        int autoScale;
        QSize client;
        QRect box;
        bool scaled;
    };
    // Spare space is halved and rounded down: (123 - 120) / 2 gives x = 1, and 200x120 gives 40
    // and 20. A side that is too short pins the box at 0 while the other still centres, as with y
    // = (90 - 80) / 2 = 5. Auto scale shrinks only the side that does not fit, so 120x80 in 100x90
    // becomes 100x80 and the proportions are not kept.
    const Case cases[] = {
        {"same size", 0, {120, 80}, {0, 0, 120, 80}, false},
        {"odd pixel goes right", 0, {123, 80}, {1, 0, 120, 80}, false},
        {"larger", 0, {200, 120}, {40, 20, 120, 80}, false},
        {"narrower, no auto scale", 0, {100, 90}, {0, 5, 120, 80}, false},
        {"narrower, auto scale", 1, {100, 90}, {0, 5, 100, 80}, true},
        {"both smaller, auto scale", 1, {60, 40}, {0, 0, 60, 40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec::SectionOptions o = windowedOptions();
        o.settings.autoScale = c.autoScale;
        open(singlePlayer(120, 80, 3, o));
        player->resize(c.client);
        EXPECT_EQ(player->Image1->geometry(), c.box);
        EXPECT_EQ(player->Image1->bitmapSize(), c.box.size());
        EXPECT_EQ(player->core().state().scaledView, c.scaled);
        // A resize must not leave frame steps held, or the step below could not be relied on.
        EXPECT_EQ(player->core().state().gate, player::StepGate::Idle);
        step();
        // Stretched pixels depend on the scaling, so only the 1:1 cases are compared. Their box
        // keeps the full 120x80 even where the window is narrower.
        if (!c.scaled) {
            // Shown 1:1 from the box's corner.
            rec::Image expected(c.box.width(), c.box.height(), 0xFFFFFFFFu);
            rec::drawImage(expected, expectedAt(1), 0, 0);
            EXPECT_EQ(player->Image1->shown(), expected);
        }
    }
}

TEST_F(Presentation, StretchedViewScalesTheWholePictureWithoutRingsOrGlide) {
    rec::SectionOptions o = windowedOptions(333);
    o.settings.autoScale = 1;
    glideSubSteps = true;
    open(singlePlayer(120, 80, 6, o));
    player->resize(60, 40);
    ASSERT_TRUE(player->core().state().scaledView);
    // Without sub-steps the last check would pass for nothing, so the glide is first shown to be
    // on.
    ASSERT_EQ(player->core().state().glide.stepsPerFrame, 8);
    step();
    const rec::Image before = player->Image1->shown();
    EXPECT_EQ(before.width, 60);
    EXPECT_EQ(player->core().frameBuffer(), expectedAt(1, false)) << "the cursor is never in the back buffer";
    player->core().onCursorTick();
    EXPECT_EQ(player->Image1->shown(), before) << "no glide in the stretched view";
}

TEST_F(Presentation, AutoScaleToggleDecidesAtOnceAndKeepsTheBox) {
    open(singlePlayer(120, 80, 3, windowedOptions()));
    player->resize(100, 80);
    const QRect box = player->Image1->geometry();
    // The window is already 20 pixels too narrow, so the toggle alone must change scaledView, with
    // no resize to prompt it.
    player->N2Click();
    EXPECT_TRUE(player->core().state().scaledView);
    EXPECT_EQ(player->Image1->geometry(), box);
    player->N2Click();
    EXPECT_FALSE(player->core().state().scaledView);
    EXPECT_FALSE(player->core().state().menu.autoScale);
}

TEST_F(Presentation, FullScreenCoversTheScreenAndLeavingGivesABorderedPictureSizedWindow) {
    rec::SectionOptions o = windowedOptions();
    o.settings.sizeableBorder = 0;
    o.settings.maximized = 1;  // a maximized window without border is full screen
    open(singlePlayer(120, 80, 3, o));
    EXPECT_TRUE(player->N1->isChecked());
    EXPECT_TRUE(player->windowState() & Qt::WindowFullScreen);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Centred on the whole screen, not its available area: on 1920x1080 the box would start at
    // 900, 500.
    EXPECT_EQ(player->Image1->geometry(), QRect((screen.width() - 120) / 2, (screen.height() - 80) / 2, 120, 80));
    player->N1Click();
    EXPECT_FALSE(player->N1->isChecked());
    // Leaving full screen gives a border even though the options asked for none.
    EXPECT_FALSE(player->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(player->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(player->size(), QSize(120, 80));
    EXPECT_EQ(player->Image1->geometry(), QRect(0, 0, 120, 80));
    player->N1Click();
    EXPECT_TRUE(player->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(player->core().state().gate, player::StepGate::Idle);
}

// A picture larger than the screen: the window stays within the screen's
// available area, at the opening and when leaving full screen, so auto scale
// shrinks the picture into it.
TEST_F(Presentation, AWindowLargerThanTheScreenIsKeptWithinIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int autoScale : {1, 0}) {
        SCOPED_TRACE(autoScale);
        rec::SectionOptions o = windowedOptions();
        o.settings.autoScale = autoScale;
        open(singlePlayer(area.width() + 200, area.height() + 100, 3, o));
        // The two clicks that end the first pass enter and leave full screen, which sets up the
        // second pass.
        for (const char* when : {"opening", "after full screen"}) {
            SCOPED_TRACE(when);
            const QRect frame = player->frameGeometry();
            // The frame includes the title bar and borders, so the client area alone fitting would
            // not be enough.
            EXPECT_TRUE(area.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            EXPECT_EQ(player->core().state().scaledView, autoScale == 1);
            // Expected with auto scale on and off alike; scaledView is what differs between the
            // two runs.
            EXPECT_EQ(player->Image1->geometry(), QRect(QPoint(0, 0), player->size()));
            step();
            EXPECT_EQ(player->Image1->shown().width, player->width());
            player->N1Click();
            ASSERT_TRUE(player->windowState() & Qt::WindowFullScreen);
            player->N1Click();
        }
    }
}

TEST_F(Presentation, ResizeBeforeTheFirstShowingChangesNothing) {
    open(singlePlayer(120, 80, 3, windowedOptions()));
    player->core().holdFrameSteps();
    // The flag puts the window back in its state before the first showing, and the handler is
    // called directly. A gate still Held afterwards proves that it returned without acting.
    player->firstShow = true;
    player->FormResize();  // a resize would release the steps it held
    EXPECT_EQ(player->core().state().gate, player::StepGate::Held);
    // The handler left the steps held, so the test releases them itself.
    player->core().releaseFrameSteps();
    player->firstShow = false;
}

}  // namespace
