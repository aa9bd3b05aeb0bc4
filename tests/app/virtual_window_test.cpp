// The same pictures through the window and through the virtual clock: the
// player window (offscreen) shows a subsequence of the pictures the virtual
// clock reports, in the same order, and every frame step shows the virtual
// clock's picture for that frame. Ticks may come late, on the real timers under
// load or by design on the hand-driven clock: the glide may then take fewer
// sub-steps, and a record without content may be passed over. The caption is
// written into the back buffer at every frame step, its smoothed edges growing
// more solid each time, so once a record was passed over in a section, its
// pictures are compared outside the caption's box; the virtual clock never
// misses a tick.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "drawing/qt_picture_drawer.h"
#include "format/stream_header.h"
#include "format/writer/player_writer.h"
#include "player/tick_delivery.h"
#include "player/virtual/virtual_playback.h"
#include "player/virtual_timers.h"
#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

std::size_t hashOf(const rec::Image& image) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(image.pixels.data()),
                                                          image.pixels.size() * sizeof(std::uint32_t)));
}

std::size_t hashOutside(const rec::Image& image, const rec::Rect& box) {
    rec::Image blanked = image;
    const rec::Rect b = box.clipped(blanked.width, blanked.height);
    for (int y = b.y; y < b.y + b.height; ++y) std::fill_n(blanked.row(y) + b.x, b.width, 0u);
    return hashOf(blanked);
}

struct Picture {
    int section;
    std::int32_t frame;  // -1: not a frame step's picture
    std::size_t hash;
    std::size_t outsideCaption;  // the hash with the caption's box blanked
};

using CaptionBoxes = std::map<int, rec::Rect>;  // by section

// The player window, noting every picture its box shows and whether a frame
// step showed it.
class WatchedPlayForm : public TPlayForm {
public:
    using TPlayForm::TPlayForm;
    void showPosition(std::int32_t k, const std::string& readout) override {
        TPlayForm::showPosition(k, readout);
        pendingFrame_ = k;
    }
    void showPicture(const rec::Image& screen, const rec::Rect& changed, bool scaled) override {
        TPlayForm::showPicture(screen, changed, scaled);
        const int section = core().state().section;
        if (!captionBoxes.contains(section)) {
            // Where the caption goes: the core's composer writes it into a blank picture.
            rec::Image blank(screen.width, screen.height);
            captionBoxes[section] = core().composer().drawCaption(blank);
        }
        const rec::Image shown = Image1->shown();
        pictures.push_back({section, pendingFrame_, hashOf(shown), hashOutside(shown, captionBoxes[section])});
        // Frame ticks that come while the step runs, as a timer's thread gives them.
        if (pendingFrame_ >= 0 && duringFrameStep) duringFrameStep(pendingFrame_);
        pendingFrame_ = -1;
    }
    std::vector<Picture> pictures;
    CaptionBoxes captionBoxes;
    std::function<void(std::int32_t frame)> duringFrameStep;

private:
    std::int32_t pendingFrame_ = -1;
};

class VirtualAndWindow : public PlayerTest {
protected:
    void TearDown() override {
        // The control window listens to the player's core: it goes first.
        watchedControl.reset();
        watched.reset();
        PlayerTest::TearDown();
    }

    // `boxes`: the caption's box of each section, as the window found it.
    std::vector<Picture> playVirtually(const std::string& path, int sections, const CaptionBoxes& boxes,
                                       const std::string& commandLine = {}) {
        std::vector<Picture> out;
        drawing::QtPictureDrawer drawer;
        const RecordingPtr played = *checkRecording(path);
        for (int s = 0; s < sections; ++s) {
            player::VirtualOptions o;
            o.section = s;
            o.drawer = &drawer;
            if (!commandLine.empty()) {
                auto range = rec::parsePlayRange(commandLine, played->section(0).header.frameCount);
                EXPECT_TRUE(range.has_value());
                o.range = std::make_pair(range->start, range->end);
            }
            auto r = player::playVirtually(played, o, [&](const player::VirtualPicture& p) {
                out.push_back({s, p.frameStep ? p.frame : -1, hashOf(*p.screen), hashOutside(*p.screen, boxes.at(s))});
            });
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_TRUE(r.messages.empty());
        }
        return out;
    }

    // Plays `path` in the window until the recording ends by itself: on the
    // window's real timers, or with `byHand` on timers that move only when
    // told, each tick delivered as a timer's thread delivers it, and
    // `lateTicks(frame)` frame ticks coming while the step of `frame` runs.
    std::vector<Picture> playInWindow(const std::string& path, const std::string& commandLine = {}, bool byHand = false,
                                      std::function<int(std::int32_t)> lateTicks = {}) {
        watchedControl.reset();
        watched.reset();
        handTimers = player::VirtualTimers{};
        TPlayForm::Options options;
        options.commandLine = commandLine;
        options.makeDevice = [this] { return std::make_unique<LoggingDevice>(audio); };
        if (byHand) options.clock = &handTimers;
        watched = std::make_unique<WatchedPlayForm>(*checkRecording(path), options);
        watchedControl = std::make_unique<TControlForm>(watched->core());
        watched->attachControlForm(watchedControl.get());
        player::TickDelivery ticks(watched->core());
        if (lateTicks)
            watched->duringFrameStep = [&ticks, lateTicks](std::int32_t frame) {
                for (int i = lateTicks(frame); i > 0; --i)
                    ticks.frameTick(0, [](std::function<void()>) { ADD_FAILURE() << "a tick during a step ran"; });
            };
        watched->show();
        if (byHand) {
            while (!watched->isClosing()) {
                const auto tick = handTimers.takeNextDue();
                if (!tick) break;
                ticks.deliverNow(tick->id, tick->frame);
                QCoreApplication::processEvents();
            }
        } else {
            QElapsedTimer t;
            t.start();
            while (!watched->isClosing() && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_TRUE(watched->isClosing()) << "the recording ends by itself";
        watched->duringFrameStep = {};
        return watched->pictures;
    }

    // The window first: the virtual clock's pictures take its caption boxes.
    // Returns the sections in which the window passed over records.
    std::set<int> expectSameAsVirtual(const std::string& path, int sections, const std::string& commandLine = {},
                                      bool byHand = false, std::function<int(std::int32_t)> lateTicks = {}) {
        const std::vector<Picture> window = playInWindow(path, commandLine, byHand, std::move(lateTicks));
        EXPECT_EQ(watched->captionBoxes.size(), static_cast<std::size_t>(sections));
        if (watched->captionBoxes.size() != static_cast<std::size_t>(sections)) return {};
        return expectSamePictures(window, playVirtually(path, sections, watched->captionBoxes, commandLine));
    }

    // The checks above, section by section. Returns the sections in which the
    // window passed over records.
    std::set<int> expectSamePictures(const std::vector<Picture>& window, const std::vector<Picture>& virt) {
        std::set<int> passedIn;
        EXPECT_FALSE(window.empty());
        if (window.empty()) return passedIn;

        std::map<std::pair<int, std::int32_t>, const Picture*> frameSteps;
        for (const Picture& p : virt)
            if (p.frame >= 0) frameSteps[{p.section, p.frame}] = &p;
        // The pictures alike: whole until a record was passed over in the section.
        auto alike = [&passedIn](const Picture& a, const Picture& b) {
            return passedIn.contains(a.section) ? a.outsideCaption == b.outsideCaption : a.hash == b.hash;
        };
        int stepsSeen = 0;
        std::pair<int, std::int32_t> lastStep{-1, -1};  // section, frame
        std::size_t at = 0;
        for (const Picture& p : window) {
            if (p.frame >= 0) {
                ++stepsSeen;
                const auto it = frameSteps.find({p.section, p.frame});
                EXPECT_NE(it, frameSteps.end()) << "section " << p.section << " frame " << p.frame;
                if (it == frameSteps.end()) return passedIn;
                if (lastStep.first == p.section) {
                    EXPECT_GT(p.frame, lastStep.second) << "section " << p.section;
                    if (p.frame > lastStep.second + 1) passedIn.insert(p.section);
                }
                lastStep = {p.section, p.frame};
                EXPECT_TRUE(alike(p, *it->second)) << "section " << p.section << " frame " << p.frame;
            }
            // In order: each window picture found at or after the last one matched.
            while (at < virt.size() && !(virt[at].section == p.section && alike(virt[at], p))) ++at;
            EXPECT_LT(at, virt.size()) << "a picture of section " << p.section << " frame " << p.frame
                                       << " out of order or unknown";
            if (at == virt.size()) return passedIn;
        }
        EXPECT_GT(stepsSeen, static_cast<int>(frameSteps.size()) / 2);
        EXPECT_EQ(window.front().hash, virt.front().hash) << "the first picture";
        // The last frame step is never passed over; a glide after it may be cut
        // short by the end.
        auto lastFrameStep = [](const std::vector<Picture>& v) {
            auto it = std::find_if(v.rbegin(), v.rend(), [](const Picture& p) { return p.frame >= 0; });
            return it == v.rend() ? Picture{} : *it;
        };
        EXPECT_EQ(lastFrameStep(window).frame, lastFrameStep(virt).frame);
        EXPECT_TRUE(alike(lastFrameStep(window), lastFrameStep(virt))) << "the last frame step";
        return passedIn;
    }

    player::VirtualTimers handTimers;  // outlives the window that runs on it
    std::unique_ptr<WatchedPlayForm> watched;
    std::unique_ptr<TControlForm> watchedControl;
};

// Every frame changes the picture; the cursor glides (three steps a frame),
// rings at frames 2 and 5, the caption and the time readout.
rec::SectionWriter richSection(int frames, int shift) {
    rec::SectionOptions o = windowedOptions(120);
    o.settings.showTime = 1;
    o.settings.drawMarks = 1;
    rec::testing::setCaption(o, "Caption", 4, 30, 10, "Arial", 0xFF0000);
    o.marks = {rec::testing::clickMark(2, 20, 20, "1"), rec::testing::clickMark(5, 40, 30, "3")};
    rec::testing::Recording r = rec::testing::makeRecording(160, 60, frames);
    for (int n = 0; n < frames; ++n)
        r.frames[static_cast<std::size_t>(n)] = rec::testing::screenFrame(160, 60, n + shift);
    return rec::testing::writeSection(r, o);
}

using TempPlayer = TempFile;

TEST_F(VirtualAndWindow, TheDemo) {
    expectSameAsVirtual(RECPLAY_DEMO, 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

// The demo's still stretches (the cursor gliding over an unchanged picture)
// are records without content: frame ticks that come while a step runs make
// the window pass over them, whatever the machine's speed.
TEST_F(VirtualAndWindow, TheDemoWithLateFrameTicks) {
    struct Case {
        const char* name;
        std::function<int(std::int32_t)> lateTicks;
        bool passes;
    };
    const auto twoEveryThirdFrame = [](std::int32_t k) { return k % 3 == 0 ? 2 : 0; };
    for (const Case& c : {Case{"on time", {}, false}, Case{"two every third frame", twoEveryThirdFrame, true}}) {
        SCOPED_TRACE(c.name);
        const std::set<int> passedIn = expectSameAsVirtual(RECPLAY_DEMO, 2, {}, true, c.lateTicks);
        const std::set<int> expected = c.passes ? std::set<int>{0, 1} : std::set<int>{};
        EXPECT_EQ(passedIn, expected);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

TEST_F(VirtualAndWindow, ThreeSectionsWithGlideMarksCaptionAndReadout) {
    rec::SectionWriter a = richSection(8, 0), b = richSection(6, 20), c = richSection(7, 40);
    TempPlayer file(rec::writePlayerFile({}, {{"a", &a}, {"b", &b}, {"c", &c}}, {.multiSection = true}));
    expectSameAsVirtual(file.path, 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

TEST_F(VirtualAndWindow, APlayRange) {
    rec::SectionWriter a = richSection(16, 0);
    TempPlayer file(rec::writePlayerFile({}, {{"", &a}}, {}));
    expectSameAsVirtual(file.path, 1, "playfromto(4,11)");
}

}  // namespace
