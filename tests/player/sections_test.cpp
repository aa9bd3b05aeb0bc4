// A multi-section player: the end of each section, the switch to another one,
// and the play range that does not apply.
#include "tests/player/core_fixture.h"

namespace {

using namespace player_testing;

class Sections : public CoreTest {
protected:
    void openThree(int loop, int firstUsesPosition = 0) { open(threeSectionPlayer(loop, firstUsesPosition)); }
};

TEST_F(Sections, EachSectionLeadsToTheNextAndTheLastClosesOrLoops) {
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        openThree(loop);
        EXPECT_EQ(core->sectionCaption(1), "two");
        for (int section = 0; section < 3; ++section) {
            ASSERT_EQ(core->state().section, section);
            EXPECT_EQ(core->state().width, 40 + 8 * section);
            EXPECT_EQ(core->state().hasAudio, section == 1);
            if (section > 0) {
                EXPECT_EQ(view.counter, std::to_string(section + 1) + "/3");
            }
            step(core->state().frameCount - 1);
            EXPECT_EQ(shown(), expectedAt(core->state().frameCount - 1));
            step();  // the end of the section
        }
        EXPECT_EQ(view.closeRequests, loop == 0 ? 1 : 0);
        if (loop) {
            EXPECT_EQ(core->state().section, 0);
            EXPECT_EQ(view.counter, "1/3");
        }
        // The second section's device was closed before the third opened.
        EXPECT_EQ(audio, (std::vector<std::string>{"open", "play 0", "close"}));
        audio.clear();
    }
}

// The window is placed from the first section's settings, once: neither a
// switch nor the loop back to the first section moves it again.
TEST_F(Sections, OnlyTheFirstOpeningPlacesTheWindow) {
    for (int usePosition : {0, 1}) {
        SCOPED_TRACE(usePosition);
        openThree(1, usePosition);
        const int centred = usePosition == 1 ? 0 : 1;
        EXPECT_EQ(view.centred, centred);
        for (int section = 0; section < 3; ++section) step(core->state().frameCount);
        ASSERT_EQ(core->state().section, 0);
        core->switchSection(1);
        EXPECT_EQ(view.centred, centred);
        EXPECT_EQ(view.layouts, 5);  // every opening still lays the picture out
    }
}

TEST_F(Sections, SwitchingResetsTheTransport) {
    std::vector<rec::SectionWriter> writers;
    for (int i = 0; i < 3; ++i)
        writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 6), windowedOptions()));
    open(
        rec::writePlayerFile({}, {{"a", &writers[0]}, {"b", &writers[1]}, {"c", &writers[2]}}, {.multiSection = true}));
    for (const char* before : {"paused", "fast"}) {
        SCOPED_TRACE(before);
        if (std::string(before) == "paused") core->togglePause();
        else core->toggleFastPlay();
        core->switchSection(2);
        EXPECT_EQ(core->state().section, 2);
        EXPECT_EQ(view.counter, "3/3");
        EXPECT_FALSE(core->state().paused);
        EXPECT_FALSE(core->state().fast);
        EXPECT_TRUE(core->state().playing);
        EXPECT_EQ(core->state().nextFrame, 1);
    }
    core->switchSection(3);  // no such section
    core->switchSection(-1);
    EXPECT_EQ(core->state().section, 2);
}

TEST_F(Sections, PlayRangeIsIgnored) {
    std::vector<rec::SectionWriter> writers;
    writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 6), windowedOptions()));
    writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 6), windowedOptions()));
    open(rec::writePlayerFile({}, {{"a", &writers[0]}, {"b", &writers[1]}}, {.multiSection = true}), "playfromto(2,4)");
    EXPECT_FALSE(core->state().rangeActive);
    EXPECT_EQ(core->state().nextFrame, 1);
}

}  // namespace
