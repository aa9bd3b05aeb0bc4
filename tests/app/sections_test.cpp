// A multi-section player's menus and counter. The sections' ends and switches
// are the core's (tests/player/sections_test.cpp).
#include <QMenu>

#include "control/section_items.h"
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
    // The same items in both menus, each with its section in its data.
    auto sectionItems = [](const QMenu& menu) {
        QStringList items;
        for (QAction* a : menu.actions())
            if (const auto section = sectionOf(*a)) items << a->text() + "|" + QString::number(*section);
        return items.join(' ');
    };
    EXPECT_EQ(sectionItems(*player->PopupMenu1), QStringLiteral("1. one|0 2. two|1 3. three|2"));
    EXPECT_EQ(sectionItems(*control->PopupMenu1), sectionItems(*player->PopupMenu1));
    EXPECT_EQ(control->PopupMenu1->actions().size(), 4);  // the hidden holder and one per section
    EXPECT_EQ(control->SpeedButton2->text(), QStringLiteral("1/3节"));
    EXPECT_TRUE(control->SpeedButton2->isEnabled());
}

}  // namespace
