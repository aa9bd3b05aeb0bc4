// A multi-section player's menus and counter. The sections' ends and switches
// are the core's (tests/player/sections_test.cpp).
#include <QMenu>

#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

class Sections : public PlayerTest {
protected:
    void openThree(int loop) { open(threeSectionPlayer(loop)); }
};

TEST_F(Sections, MenusAndCounter) {
    openThree(0);
    QStringList items;
    for (QAction* a : player->PopupMenu1->actions())
        if (!a->toolTip().isEmpty() && a->toolTip()[0].isDigit()) items << a->text() + "|" + a->toolTip();
    EXPECT_EQ(items.join(' '), QStringLiteral("1. one|1 2. two|2 3. three|3"));
    EXPECT_EQ(control->PopupMenu1->actions().size(), 4);  // the hidden holder and one per section
    EXPECT_EQ(control->SpeedButton2->text(), QStringLiteral("1/3节"));
    EXPECT_TRUE(control->SpeedButton2->isEnabled());
}

}  // namespace
