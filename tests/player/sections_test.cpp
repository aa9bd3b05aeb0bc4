// A multi-section player: menus, the counter, and the end of each section.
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

TEST_F(Sections, EachSectionLeadsToTheNextAndTheLastClosesOrLoops) {
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        openThree(loop);
        for (int section = 0; section < 3; ++section) {
            ASSERT_EQ(player->core().currentSection, section);
            EXPECT_EQ(player->core().imageWidth, 40 + 8 * section);
            EXPECT_EQ(player->core().hasAudio, section == 1);
            EXPECT_EQ(control->SpeedButton2->text(), QStringLiteral("%1/3节").arg(section + 1));
            step(player->core().totalFrames - 1);
            EXPECT_EQ(shown(), expectedAt(player->core().totalFrames - 1));
            step();  // the end of the section
        }
        EXPECT_EQ(player->isClosing(), loop == 0);
        if (loop) {
            EXPECT_EQ(player->core().currentSection, 0);
        }
        // The second section's device was closed before the third opened.
        EXPECT_EQ(audio, (std::vector<std::string>{"open", "play 0", "close"}));
        audio.clear();
    }
}

TEST_F(Sections, PlayRangeIsIgnored) {
    std::vector<rec::SectionWriter> writers;
    writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 6), windowedOptions()));
    writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 6), windowedOptions()));
    open(rec::writePlayerFile({}, {{"a", &writers[0]}, {"b", &writers[1]}}, {.multiSection = true}), "playfromto(2,4)");
    EXPECT_FALSE(player->core().playRangeActive);
    EXPECT_EQ(player->core().nextFrame, 1);
}

}  // namespace
