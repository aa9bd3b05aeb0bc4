// What the archive site makes of a file: ordinary files are passed over, a
// damaged recording is listed with why, and one listed as playable plays, to
// its end or, when its records fail part way, exactly up to where it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "format/frame_reader.h"
#include "player/timeline.h"
#include "player/virtual/virtual_playback.h"
#include "tests/support/damaged_corpus.h"
#include "tests/support/timeline_lesson.h"
#include "tools/rectool/site/moment_blocks.h"
#include "tools/rectool/site/site_entry.h"
#include "tools/rectool/site/survey.h"

namespace {

namespace fs = std::filesystem;
using rec::testing::Blob;
using rectool::Survey;

// Texts and rings are not looked at here.
class NoDrawer : public player::PictureDrawer {
public:
    rec::Rect drawText(rec::Image&, int, int, const std::string&, const player::FontSpec&, std::uint32_t) override {
        return {};
    }
    rec::Rect drawEllipse(rec::Image&, int, int, int, int, std::uint32_t, int) override { return {}; }
};

// How the player fares with the file: the time it stops at with a fault, or
// -1 when every section plays to its end.
std::int64_t playedUntilFault(const std::string& path) {
    auto opened = rec::Recording::open(path);
    if (!opened) return 0;
    auto recording = std::make_shared<const rec::Recording>(std::move(*opened));
    NoDrawer drawer;
    std::int64_t before = 0;
    for (int i = 0; i < recording->sectionCount(); ++i) {
        player::VirtualOptions o;
        o.section = i;
        o.drawer = &drawer;
        const player::VirtualResult r = player::playVirtually(recording, o, [](const player::VirtualPicture&) {});
        if (!r.ok) return before + r.endMs;
        before += static_cast<std::int64_t>(recording->section(i).header.frameCount) * r.frameInterval;
    }
    return -1;
}

class SiteSurvey : public ::testing::Test {
protected:
    std::string write(const std::string& name, const Blob& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_ = [] {
        const fs::path d = fs::temp_directory_path() / ("survey-test-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
};

void storeI32(std::uint8_t* at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// A recording of 12 frames of 100 ms with a cursor, whose record 5 claims a
// rectangle larger than the picture: it plays frames 0 to 4, then stops.
Blob brokenAtRecordFive(const Blob& good) {
    auto r = rec::testing::opened(good);
    const rec::Section& s = r->section(0);
    rec::FrameReader reader(good, s);
    reader.seekToFirstRecord();
    for (int k = 0; k < 5; ++k) reader.readRecord(k);
    Blob broken = good;
    // cursor x, y, cursor image size, then the first block's marker and left
    const std::size_t at = static_cast<std::size_t>(s.frameDataStart) + reader.position() + 12;
    storeI32(broken.data() + at, 5);          // the block marker
    storeI32(broken.data() + at + 12, 9999);  // right: wider than the picture
    return broken;
}

TEST_F(SiteSurvey, ARecordingThatFailsPartWayIsListedWithHowFarItPlays) {
    const Blob good = rec::testing::singlePlayer(64, 48, 12, rec::testing::windowedOptions(100));
    const Survey whole = rectool::surveyRecording(write("good.exe", good));
    EXPECT_EQ(whole.kind, Survey::Kind::Playable);
    EXPECT_FALSE(whole.entry.damaged()) << whole.entry.reason;

    const std::string path = write("broken.exe", brokenAtRecordFive(good));
    const Survey s = rectool::surveyRecording(path);
    EXPECT_EQ(s.kind, Survey::Kind::Playable);  // it has a page: it plays up to the fault
    EXPECT_TRUE(s.entry.hasPage());
    EXPECT_NE(s.entry.reason.find("record 5"), std::string::npos) << s.entry.reason;
    EXPECT_EQ(s.entry.playsUntilMs, 500);
    EXPECT_EQ(playedUntilFault(path), 500);
}

// Damage anywhere in a file, the tail included: a recording whose tail's
// numbers and stream header came through is listed, damaged or playable, and
// never passed over; whatever is listed as playable plays as far as listed.
TEST_F(SiteSurvey, DamagedRecordingsAreListedAndPlayAsFarAsListed) {
    int kinds[3] = {}, variant = 0;
    for (const rec::testing::DamagedFile& d : rec::testing::damagedCorpus()) {
        SCOPED_TRACE(variant);
        const std::string path = write("v" + std::to_string(variant++) + ".exe", d.bytes);
        const Survey s = rectool::surveyRecording(path);
        ++kinds[static_cast<int>(s.kind)];
        if (d.recognisable) {
            EXPECT_NE(s.kind, Survey::Kind::NotARecording) << rec::Recording::open(path).failure().reason;
        }
        EXPECT_EQ(s.entry.reason.find(path), std::string::npos) << "the site shows no folders: " << s.entry.reason;
        if (s.kind != Survey::Kind::Playable) continue;
        EXPECT_EQ(playedUntilFault(path), s.entry.playsUntilMs) << s.entry.reason;
    }
    // the corpus has files of every kind
    for (int k : kinds) EXPECT_GT(k, 0);
}

// The system's own programs and libraries are not recordings, damaged or not.
TEST_F(SiteSurvey, OrdinaryProgramsArePassedOver) {
    int looked = 0;
    for (const char* folder : {"/usr/bin", "/usr/lib/x86_64-linux-gnu"}) {
        std::error_code ec;
        int taken = 0;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
            if (++taken > 150) break;
            ++looked;
            const Survey s = rectool::surveyRecording(e.path().string());
            EXPECT_EQ(s.kind, Survey::Kind::NotARecording) << e.path() << ": " << s.entry.reason;
        }
    }
    EXPECT_GT(looked, 100);
}

}  // namespace

// The site's links count time as the page does: the lesson of the timeline's
// table surveyed, kept in the catalogue and read back, puts a text's moment
// where the player's timeline has its frame, and drops a text shown only
// after its section's end.
TEST_F(SiteSurvey, MomentsAreWhereThePagesTimelineHasThem) {
    const Survey s = rectool::surveyRecording(write("lesson.exe", rec::testing::timelineLesson()));
    ASSERT_EQ(s.kind, Survey::Kind::Playable);
    const rectool::SiteEntry kept = rectool::entryFromJson(rectool::toJson(s.entry));
    auto opened = rec::Recording::open((dir_ / "lesson.exe").string());
    ASSERT_TRUE(opened);
    const player::Timeline page(player::Timeline::shapesOf(*opened));
    EXPECT_EQ(kept.durationMs, page.duration());
    // section, frame; a text from that frame's start for one frame
    const std::vector<std::pair<int, std::int32_t>> frames = {{0, 0}, {0, 9}, {1, 5}, {1, 23}, {2, 3}};
    std::vector<screen_text::ScreenText> texts;
    std::vector<rectool::Moment> expected;
    for (const auto& [section, frame] : frames) {
        const std::int32_t interval = page.shape(section).interval;
        const std::string text = std::to_string(section) + "/" + std::to_string(frame);
        texts.push_back({section, frame * interval, (frame + 1) * interval, text, {}});
        expected.push_back({section, page.timeOf(section, frame), text});
    }
    texts.push_back({2, 8 * 50, 9 * 50, "after the end", {}});
    EXPECT_EQ(rectool::lessonMoments(kept.sections, texts), expected);
}
