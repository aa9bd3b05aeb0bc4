// Recordings are untrusted: playing a recording whose frame records were
// damaged plays what it can, reports what it cannot and asks to close, and
// never crashes, hangs or reads outside the file (the sanitizer build runs this
// too).
#include <random>

#include "tests/player/core_fixture.h"

namespace {

using namespace player_testing;

class Untrusted : public CoreTest {};

TEST_F(Untrusted, DamagedRecordsAreReportedNeverFollowed) {
    rec::SectionOptions o = windowedOptions(100);
    o.keyFrameSpacing = 6;
    o.settings.loopPlay = 1;  // the end rewinds, so the navigation below runs too
    const Blob good = singlePlayer(48, 32, 24, o);
    auto layout = rec::locateSections(good);
    auto section = rec::readSection(good, *layout, 0);
    ASSERT_TRUE(section.ok());
    // The frame records: after the 160 bytes of header and caption fields, up to
    // the text lists.
    const std::size_t from = static_cast<std::size_t>(section->frameDataStart) + rec::kFrameRecordsOffset;
    const std::size_t to = static_cast<std::size_t>(section->frameDataEnd);
    std::mt19937 rng(7);
    int closed = 0;
    for (int variant = 0; variant < 60; ++variant) {
        Blob damaged = good;
        const int hits = 1 + variant % 4;
        for (int h = 0; h < hits; ++h) {
            std::size_t at = from + rng() % (to - from);
            damaged[at] = static_cast<std::uint8_t>(variant % 3 == 0 ? 0xFF : rng());
        }
        SCOPED_TRACE(variant);
        open(damaged);
        // Play to the end, jump, step back and go to frames, as a viewer might.
        auto closing = [&] { return view.closeRequests > 0; };
        for (int i = 0; i < 30 && !closing(); ++i) core->onFrameTick();
        if (!closing()) core->jumpToKeyFrame(2);
        if (!closing()) core->showFrameAt(static_cast<std::int32_t>(rng() % 24));
        if (!closing()) {
            if (!core->state().paused) core->togglePause();
            if (core->state().nextFrame >= 2) core->showFrameAt(core->state().nextFrame - 2);
        }
        if (!closing()) core->showFrameAt(0);
        closed += closing();  // only a structural fault closes a looping player
        // A step that met the fault is over: closing does not wait for it.
        if (closing()) {
            EXPECT_EQ(core->state().gate, player::StepGate::Idle);
        }
        // Whatever happened was said in a message box, in one line each.
        for (const std::string& m : view.messages) EXPECT_EQ(m.find('\n'), std::string::npos) << m;
    }
    EXPECT_GT(closed, 0) << "some damage must have been found";
    EXPECT_LT(closed, 60) << "damage inside payloads is reported and played over";
}

}  // namespace
