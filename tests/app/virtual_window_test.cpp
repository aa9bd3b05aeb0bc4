// The same pictures through the window and through the virtual clock: the
// player window on real timers (offscreen) shows a subsequence of the pictures
// the virtual clock reports, in the same order, and every frame step shows
// exactly the virtual clock's picture for that frame. (Real ticks may come late
// and the glide may then take fewer sub-steps, or a record without content may
// be passed over; the virtual clock never misses a tick.)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <string_view>

#include "player/virtual/virtual_playback.h"
#include "player_writer.h"
#include "qt_picture_drawer.h"
#include "stream_header.h"
#include "window_fixture.h"

namespace {

using namespace app_testing;

std::size_t hashOf(const rec::Image& image) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(image.pixels.data()),
                                                          image.pixels.size() * sizeof(std::uint32_t)));
}

struct Picture {
    int section;
    std::int32_t frame;  // -1: not a frame step's picture
    std::size_t hash;
};

// The player window, noting every picture its box shows and whether a frame
// step showed it.
class WatchedPlayForm : public TPlayForm {
public:
    using TPlayForm::TPlayForm;
    void showPosition(std::int32_t k, const std::string& readout) override {
        TPlayForm::showPosition(k, readout);
        pendingFrame_ = k;
    }
    void showPicture(const rec::Image& screen, const player::Rect& changed, bool scaled) override {
        TPlayForm::showPicture(screen, changed, scaled);
        pictures.push_back({core().state().section, pendingFrame_, hashOf(Image1->shown())});
        pendingFrame_ = -1;
    }
    std::vector<Picture> pictures;

private:
    std::int32_t pendingFrame_ = -1;
};

class VirtualAndWindow : public PlayerTest {
protected:
    void TearDown() override {
        watched.reset();
        watchedControl.reset();
        PlayerTest::TearDown();
    }

    std::vector<Picture> playVirtually(const std::string& path, int sections, const std::string& commandLine = {}) {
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
                out.push_back({s, p.frameStep ? p.frame : -1, hashOf(*p.screen)});
            });
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_TRUE(r.messages.empty());
        }
        return out;
    }

    std::vector<Picture> playInWindow(const std::string& path, const std::string& commandLine = {}) {
        TPlayForm::Options options;
        options.commandLine = commandLine;
        options.makeDevice = [this] { return std::make_unique<LoggingDevice>(audio); };
        watched = std::make_unique<WatchedPlayForm>(*checkRecording(path), options);
        watchedControl = std::make_unique<TControlForm>(watched->core());
        watched->attachControlForm(watchedControl.get());
        watched->show();
        QElapsedTimer t;
        t.start();
        while (!watched->isClosing() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(watched->isClosing()) << "the recording ends by itself";
        return watched->pictures;
    }

    // The checks above, section by section.
    void expectSamePictures(const std::vector<Picture>& window, const std::vector<Picture>& virt) {
        ASSERT_FALSE(window.empty());

        std::map<std::pair<int, std::int32_t>, std::size_t> frameSteps;
        for (const Picture& p : virt)
            if (p.frame >= 0) frameSteps[{p.section, p.frame}] = p.hash;
        int stepsSeen = 0;
        for (const Picture& p : window) {
            if (p.frame < 0) continue;
            ++stepsSeen;
            auto it = frameSteps.find({p.section, p.frame});
            ASSERT_NE(it, frameSteps.end()) << "section " << p.section << " frame " << p.frame;
            EXPECT_EQ(p.hash, it->second) << "section " << p.section << " frame " << p.frame;
        }
        EXPECT_GT(stepsSeen, static_cast<int>(frameSteps.size()) / 2);
        // In order: each window picture found at or after the last one matched.
        std::size_t at = 0;
        for (const Picture& p : window) {
            while (at < virt.size() && !(virt[at].section == p.section && virt[at].hash == p.hash)) ++at;
            ASSERT_LT(at, virt.size()) << "a picture of section " << p.section << " out of order or unknown";
        }
        EXPECT_EQ(window.front().hash, virt.front().hash) << "the first picture";
        // The last frame step is never passed over; a glide after it may be cut
        // short by the end.
        auto lastStep = [](const std::vector<Picture>& v) {
            auto it = std::find_if(v.rbegin(), v.rend(), [](const Picture& p) { return p.frame >= 0; });
            return it == v.rend() ? Picture{} : *it;
        };
        EXPECT_EQ(lastStep(window).frame, lastStep(virt).frame);
        EXPECT_EQ(lastStep(window).hash, lastStep(virt).hash);
    }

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
    const std::string demo = RECPLAY_DEMO;
    expectSamePictures(playInWindow(demo), playVirtually(demo, 2));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

TEST_F(VirtualAndWindow, ThreeSectionsWithGlideMarksCaptionAndReadout) {
    rec::SectionWriter a = richSection(8, 0), b = richSection(6, 20), c = richSection(7, 40);
    TempPlayer file(rec::writePlayerFile({}, {{"a", &a}, {"b", &b}, {"c", &c}}, {.multiSection = true}));
    expectSamePictures(playInWindow(file.path), playVirtually(file.path, 3));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

TEST_F(VirtualAndWindow, APlayRange) {
    rec::SectionWriter a = richSection(16, 0);
    TempPlayer file(rec::writePlayerFile({}, {{"", &a}}, {}));
    expectSamePictures(playInWindow(file.path, "playfromto(4,11)"), playVirtually(file.path, 1, "playfromto(4,11)"));
}

}  // namespace
