// The commands of the menus, the keys and the control window: pause, fast
// play and restart with their states and sound commands, the fast-play timer,
// the option toggles; pausing and resuming as such, the rate and section
// steps, quitting.
#include "tests/player/core_fixture.h"

namespace {

using namespace player_testing;

class Commands : public CoreTest {
protected:
    // Opens a section with sound and empties the sound log, so that tests compare only the
    // commands they cause themselves. Frames then advance through step, and sound positions are
    // frame number times interval.
    void openWithAudio(std::int32_t interval = 100) {
        rec::SectionOptions o = windowedOptions(interval);
        o.wav = rec::testing::wavBytes(2000);
        open(singlePlayer(64, 48, 20, o));
        audio.clear();
    }
    // A snapshot of the transport flags; the defaulted comparison covers each member, so one check
    // catches a wrong flag as well as a wrong enabled state.
    struct State {
        int playing;
        bool paused, fast, pauseEnabled, fastEnabled;
        bool operator==(const State&) const = default;
    };
    State transport() const {
        const player::PlaybackState s = core->state();
        return State{s.playing ? 1 : 0, s.paused, s.fast, s.pauseEnabled, s.fastPlayEnabled};
    }
    // The values stand in the order playing, paused, fast, pauseEnabled, fastEnabled. Paused and
    // fast play each disable the other's command, so one has to be left before the other can be
    // entered.
    static constexpr State kPlaying{1, false, false, true, true};
    static constexpr State kPaused{0, true, false, true, false};
    static constexpr State kFast{1, false, true, false, true};
};

TEST_F(Commands, PauseFastPlayAndRestartFollowTheStateTable) {
    openWithAudio(100);
    step(19);  // nextFrame 20
    ASSERT_EQ(transport(), kPlaying);
    // Opening may already have reported changes, so the later count is taken relative to this one.
    const int reports = view.transportChanges;

    core->togglePause();
    EXPECT_EQ(transport(), kPaused);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop"}));
    core->togglePause();  // resume at the next frame's position
    EXPECT_EQ(transport(), kPlaying);
    // Sound resumes at nextFrame times the interval: 20 * 100 = 2000.
    EXPECT_EQ(audio.back(), "play 2000");

    audio.clear();
    core->toggleFastPlay();
    EXPECT_EQ(transport(), kFast);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop"}));
    core->togglePause();  // disabled in fast play
    EXPECT_EQ(transport(), kFast);
    core->toggleFastPlay();
    EXPECT_EQ(transport(), kPlaying);
    EXPECT_EQ(audio, (std::vector<std::string>{"stop", "stop", "play 2000"}));
    // The four reports are pause, resume, fast play on and fast play off.
    EXPECT_EQ(view.transportChanges, reports + 4) << "every change reported, the refused pause not";

    // Restart while playing: key frame 0 shown, the sound from frame 1.
    audio.clear();
    core->restart();
    // Key frame 0 is already on the screen, so frame 1 comes next and the sound starts at 1 * 100
    // = 100.
    EXPECT_EQ(core->state().nextFrame, 1);
    EXPECT_EQ(core->frameBuffer(), expectedAt(0, false));
    EXPECT_EQ(audio, (std::vector<std::string>{"stop", "play 100"}));
    EXPECT_EQ(transport(), kPlaying);
}

TEST_F(Commands, RestartKeepsPauseAndFastPlayAndTheSoundStopped) {
    openWithAudio();
    // Both passes use the same open section. The toggle at the end of a pass brings it back to
    // plain playing, from which the next one starts.
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "paused");
        step(5);
        if (fast) core->toggleFastPlay();
        else core->togglePause();
        audio.clear();
        core->restart();
        EXPECT_EQ(core->state().nextFrame, 1);
        EXPECT_EQ(core->frameBuffer(), expectedAt(0, false));
        EXPECT_EQ(core->state().keyFrame, 0);
        // The sound was stopped on entering the mode, so restart sends neither another stop nor a
        // play.
        EXPECT_TRUE(audio.empty());
        EXPECT_EQ(transport(), fast ? kFast : kPaused);
        if (fast) core->toggleFastPlay();
        else core->togglePause();
    }
}

// Runs through the commands that send stop, play or close when there is sound, and expects the log
// to stay empty, even after closing.
TEST_F(Commands, ASectionWithoutSoundSendsNoSoundCommand) {
    open(singlePlayer(64, 48, 10, windowedOptions()));
    step(3);
    core->togglePause();
    core->togglePause();
    core->toggleFastPlay();
    core->toggleFastPlay();
    core->restart();
    core->close();
    EXPECT_TRUE(audio.empty());
}

TEST_F(Commands, FastPlayRunsTheFrameTimerAtAFifthOfTheInterval) {
    // The fast period is the interval divided by 5 with the fraction dropped, but at least 1: 104
    // gives 20, 9 gives 1, and 4 would give 0 and is raised to 1.
    for (auto [interval, period] : {std::pair{100, 20}, {104, 20}, {9, 1}, {4, 1}}) {
        SCOPED_TRACE(interval);
        open(singlePlayer(32, 24, 3, windowedOptions(interval)), {}, true);
        const std::uint32_t before = hand.liveFrameTimer().id;
        const int timers = hand.liveTimers();
        core->toggleFastPlay();
        // A new id shows that the frame timer is replaced rather than changed; the unchanged count
        // of live timers shows that the old one was ended.
        EXPECT_NE(hand.liveFrameTimer().id, before);
        EXPECT_EQ(hand.liveFrameTimer().period, period);
        EXPECT_EQ(hand.timers.back().period, period);
        EXPECT_EQ(hand.liveTimers(), timers) << "the old frame timer is gone";
        core->toggleFastPlay();
        // Leaving fast play must bring back the section's own interval. Multiplying the fast
        // period by 5 would turn 104 into 100 and 9 into 5.
        EXPECT_EQ(hand.liveFrameTimer().period, interval);
        core->close();
        EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    }
}

TEST_F(Commands, LoopAndExitAtEndSetEachOtherOpposite) {
    rec::SectionOptions o = windowedOptions();
    o.settings.loopPlay = 1;
    o.settings.exitAtEnd = 1;  // both may start checked
    open(singlePlayer(32, 24, 3, o));
    EXPECT_TRUE(core->state().menu.loop);
    EXPECT_TRUE(core->state().menu.exitAtEnd);
    // A toggle flips its own option and gives the other the opposite value. From both on, loop
    // goes off and exit stays on; toggling exit then turns it off and loop on. After the first
    // toggle exactly one of them is on.
    core->toggleLoop();
    EXPECT_FALSE(core->state().menu.loop);
    EXPECT_TRUE(core->state().menu.exitAtEnd);
    core->toggleExitAtEnd();
    EXPECT_TRUE(core->state().menu.loop);
    EXPECT_FALSE(core->state().menu.exitAtEnd);
    core->toggleShowTime();
    EXPECT_TRUE(core->state().menu.showTime);
}

TEST_F(Commands, PausingWithoutPopupMenuOffersTheControlWindow) {
    struct Case {
        int popupMenu, controlWindow;
        int offers;
    };
    // The offer needs the popup menu off and the control window on; either setting alone the wrong
    // way gives none.
    for (Case c : {Case{0, 1, 1}, Case{0, 0, 0}, Case{1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "popup " << c.popupMenu << " control " << c.controlWindow);
        rec::SectionOptions o = windowedOptions();
        o.settings.popupMenuEnabled = c.popupMenu;
        o.settings.controlWindowEnabled = c.controlWindow;
        open(singlePlayer(32, 24, 6, o));
        core->togglePause();
        core->togglePause();  // resuming offers nothing
        EXPECT_EQ(view.offers, c.offers);
    }
}

// Pause and resume as commands of their own: each acts only where the toggle
// would go its way, and a command that changes nothing reports nothing.
TEST_F(Commands, SetPausedChangesOnlyWhatIsNotSoAlready) {
    // A case starts in the state named by from, calls setPaused once, and lists the resulting
    // state and the sound commands sent.
    struct Case {
        const char* from;
        bool paused;
        State to;
        std::vector<std::string> sound;
    };
    const Case cases[] = {
        {"playing", true, kPaused, {"stop"}},
        {"playing", false, kPlaying, {}},
        {"paused", true, kPaused, {}},
        {"paused", false, kPlaying, {"play 600"}},
        {"fast", true, kFast, {}},  // fast play cannot pause
        {"fast", false, kFast, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << (c.paused ? "paused" : "playing"));
        openWithAudio(100);
        step(5);  // nextFrame 6
        if (std::string(c.from) == "paused") core->togglePause();
        if (std::string(c.from) == "fast") core->toggleFastPlay();
        // The expected report count comes from comparing the state before and after: one report if
        // it changed, none if it did not. Resuming at frame 6 plays from 6 * 100 = 600.
        const State before = transport();
        const int reports = view.transportChanges;
        audio.clear();
        core->setPaused(c.paused);
        EXPECT_EQ(transport(), c.to);
        EXPECT_EQ(audio, c.sound);
        EXPECT_EQ(view.transportChanges, reports + (transport() == before ? 0 : 1));
    }
}

TEST_F(Commands, RateStepsWalkTheStepsAndStopAtTheirEnds) {
    open(singlePlayer(32, 24, 6, windowedOptions()));
    std::vector<double> up, down;
    // The comma runs the step before its result is recorded. From rate 1, four steps reach the top
    // at 3 and the remaining three stay there.
    for (int i = 0; i < 7; ++i) core->stepRate(1), up.push_back(core->state().rate);
    // Going down from 3, the sixth step reaches 0.5 and the seventh stays. Seven presses each way
    // are enough to pass both ends.
    for (int i = 0; i < 7; ++i) core->stepRate(-1), down.push_back(core->state().rate);
    EXPECT_EQ(up, (std::vector<double>{1.25, 1.5, 2, 3, 3, 3, 3}));
    EXPECT_EQ(down, (std::vector<double>{2, 1.5, 1.25, 1, 0.75, 0.5, 0.5}));
    core->setRate(1.1);  // between two steps: to the neighbouring one
    core->stepRate(1);
    EXPECT_EQ(core->state().rate, 1.25);
    // setRate accepts a rate outside the steps, so stepping has to cope with one: a step down must
    // not raise 0.25 to 0.5.
    core->setRate(0.25);  // below the steps: a step up reaches the first one, down stays
    core->stepRate(-1);
    EXPECT_EQ(core->state().rate, 0.25);
    core->stepRate(1);
    EXPECT_EQ(core->state().rate, 0.5);
}

TEST_F(Commands, SectionStepsGoToTheNextOrPreviousAndNoFurther) {
    open(threeSectionPlayer(0));
    struct Case {
        int direction;
        player::Navigation how;
        int section;
        bool paused;
    };
    // The cases build on one another, so their order matters. PauseFirst leaves section 2 paused,
    // and the refused step after it keeps that pause although KeepPlaying was asked. The last case
    // does change section, and there KeepPlaying ends the pause.
    const Case cases[] = {
        {-1, player::Navigation::KeepPlaying, 0, false},  // none before the first
        {1, player::Navigation::KeepPlaying, 1, false},  {1, player::Navigation::PauseFirst, 2, true},
        {1, player::Navigation::KeepPlaying, 2, true},  // none after the last: as it was
        {-1, player::Navigation::KeepPlaying, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.section);
        core->stepSection(c.direction, c.how);
        EXPECT_EQ(core->state().section, c.section);
        EXPECT_EQ(core->state().paused, c.paused);
    }
}

TEST_F(Commands, QuitAsksTheViewToCloseUntilItCloses) {
    open(singlePlayer(32, 24, 6, windowedOptions()));
    // quit closes nothing itself; it only passes a request to the view. Once the core is closed, a
    // further quit must not ask again, so the count stays at 1.
    core->quit();
    EXPECT_EQ(view.closeRequests, 1);
    core->close();
    core->quit();
    EXPECT_EQ(view.closeRequests, 1);
}

}  // namespace
