// A multi-section player's menus and counter. The sections' ends and switches
// are the core's (tests/core/sections_test.cpp).
#include <QMenu>

#include "player_fixture.h"

namespace {

using namespace player_testing;

class Sections : public PlayerTest {
protected:
    void openThree(int loop) {
        std::vector<rec::SectionWriter> writers;
        for (int i = 0; i < 3; ++i) {
            rec::SectionOptions o = windowedOptions();
            o.settings.loopPlay = loop;
            if (i == 1) o.wav = rec::testing::wavBytes(1000);
            writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(40 + 8 * i, 30, 3 + i), o));
        }
        std::vector<rec::PlayerSection> sections;
        const char* names[] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i) sections.push_back({names[i], &writers[static_cast<std::size_t>(i)]});
        open(writePlayerFile({}, sections, {.multiSection = true, .recordedShift = 0}));
    }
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
