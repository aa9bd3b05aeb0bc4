// Unpacking a section's sound track as the player does it: the core's
// unpacking reported to the player window, which shows the progress window,
// its steps, and the messages of each failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QLabel>
#include <QProgressBar>
#include <cstdio>
#include <memory>

#include "app/jd_form.h"
#include "app/play_form.h"
#include "format/audio_pack.h"
#include "format/writer/byte_writer.h"
#include "platform/qt/message_box.h"
#include "player/track_unpacking.h"
#include "tests/player/core_fixture.h"
#include "tests/support/test_recordings.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using Blob = std::vector<std::uint8_t>;

// What one test has seen so far. WatchedWindow fills the progress fields at each step, and the
// message hook set in SetUp fills `messages`; a `maximum` still at -1 means that no step came.
struct Watch {
    std::vector<int> positions;
    int maximum = -1;
    QString label;
    QStringList messages;
};

// The player window as the view, watched after each step of its progress
// window: what the window shows then.
class WatchedWindow : public player::PlayerView {
public:
    WatchedWindow(TPlayForm& window, Watch& watch) : window_(window), watch_(watch) {}
    void showPicture(const rec::Image& screen, const rec::Rect& changed, bool scaled) override {
        window_.showPicture(screen, changed, scaled);
    }
    void showMessage(const std::string& text) override { window_.showMessage(text); }
    void requestClose() override { window_.requestClose(); }
    void progressBegin(int maximum, int section) override { window_.progressBegin(maximum, section); }
    void progressStep(int position) override {
        window_.progressStep(position);
        // The form is looked up by type among the window's children at each step, after the real
        // window has handled it, so the values read are the ones on display. A failed ASSERT
        // leaves only this function: the unpacking goes on, and the test's own checks then miss
        // the position.
        const TJdForm* form = window_.findChild<TJdForm*>();
        ASSERT_NE(form, nullptr);
        watch_.positions.push_back(form->ProgressBar1()->value());
        watch_.maximum = form->ProgressBar1()->maximum();
        watch_.label = form->Label1()->text();
        EXPECT_TRUE(form->isVisible());
    }
    void progressEnd() override { window_.progressEnd(); }

private:
    TPlayForm& window_;
    Watch& watch_;
};

class AudioTrack : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(path_, sizeof path_, "/tmp/recplay-audio-track-XXXXXX");
        // mkstemp creates the file to reserve a unique name. Its descriptor is closed at once,
        // because run() opens the track again by path.
        int fd = ::mkstemp(path_);
        ASSERT_GE(fd, 0);
        ::close(fd);
        // The hook captures this fixture, so TearDown has to take it away before `watch_` is gone.
        recplatform::setMessageHook([this](const QString& m) { watch_.messages << m; });
        // A window on a recording that is never shown serves as the view.
        TPlayForm::Options options;
        options.clock = &clock_;
        window_ = std::make_unique<TPlayForm>(
            rec::testing::opened(rec::testing::singlePlayer(32, 24, 2, rec::testing::windowedOptions())), options);
        view_ = std::make_unique<WatchedWindow>(*window_, watch_);
        // Whatever opening the window may have said is dropped, so the tests compare only the
        // messages of the unpacking.
        watch_.messages.clear();
    }
    void TearDown() override {
        // The view holds a reference to the window and therefore goes first.
        view_.reset();
        window_.reset();
        recplatform::setMessageHook({});
        ::unlink(path_);
    }
    // Unpacks `chunk` into the file at `path_` with the watched window as the view, and hands back
    // unpackTrack's result: the tests expect 1 for success and -1 for failure. O_TRUNC empties the
    // file first, so a test can call this twice and still compare written() with the second track
    // alone.
    int run(const Blob& chunk, std::int32_t coding, player::TrackUnpacking options) {
        const char* p = path_;
        return player::unpackTrack([p] { return ::open(p, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); }, chunk,
                                   coding, options, *view_);
    }
    // The track as it stands on disk, or nothing when the file cannot be opened. `c` is an int so
    // that a 0xFF byte is not taken for EOF.
    Blob written() const {
        Blob out;
        if (FILE* f = std::fopen(path_, "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<std::uint8_t>(c));
            std::fclose(f);
        }
        return out;
    }
    // Made-up bytes without a WAV header. The term i * 13 alone would repeat every 256 bytes;
    // adding i >> 8 shifts each block by one, so w[0] is 0 but w[256] is 3329 mod 256 = 1, and a
    // lost or swapped block shows up in the comparison.
    static Blob wav(std::size_t n) {
        Blob w(n);
        for (std::size_t i = 0; i < n; ++i) w[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
        return w;
    }

    char path_[64];
    Watch watch_;
    // Declared before `window_`, which is given its address, so that it is destroyed after the
    // window.
    player_testing::HandClock clock_;
    std::unique_ptr<TPlayForm> window_;
    std::unique_ptr<WatchedWindow> view_;
};

TEST(JdForm, IsTheDesignedWindow) {
    TJdForm form;
    EXPECT_EQ(form.size(), QSize(386, 64));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("进度"));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.Label1()->text(), QStringLiteral("正在打开"));
    EXPECT_EQ(form.Label1()->pos(), QPoint(8, 8));
    EXPECT_TRUE(form.Label1()->font().bold());
    // value(0) gives an empty string when the font names no family, so the check fails instead of
    // reading past the list.
    EXPECT_EQ(form.Label1()->font().families().value(0), QStringLiteral("宋体"));
    EXPECT_EQ(form.ProgressBar1()->geometry(), QRect(8, 32, 377, 17));
    EXPECT_EQ(form.ProgressBar1()->maximum(), 100);
}

TEST_F(AudioTrack, StoredTrackStepsThroughItsPieces) {
    const Blob track = wav(25000);
    player::TrackUnpacking o;
    o.showProgress = true;
    EXPECT_EQ(run(rec::packAudio(track, 1), 1, o), 1);
    EXPECT_EQ(written(), track);
    EXPECT_EQ(watch_.maximum, 3);  // 25000 / 10000 pieces + 1
    // Only whole pieces take a step: two of 10000 bytes give 0 and 1. The last 5000 bytes are
    // written without one, so the bar stops short of its maximum of 3.
    EXPECT_EQ(watch_.positions, (std::vector<int>{0, 1}));
    EXPECT_EQ(watch_.label, QStringLiteral("正在打开"));
    EXPECT_TRUE(watch_.messages.isEmpty());
}

TEST_F(AudioTrack, ShortTrackHasNoStepAndNoWindowWithoutShowProgress) {
    // One byte less than a whole piece, so no step is reported although the window was asked for.
    const Blob track = wav(9999);
    player::TrackUnpacking o;
    o.showProgress = true;
    EXPECT_EQ(run(rec::packAudio(track, 1), 1, o), 1);
    EXPECT_TRUE(watch_.positions.empty());
    EXPECT_EQ(written(), track);

    player::TrackUnpacking quiet;
    EXPECT_EQ(run(rec::packAudio(wav(40000), 0), 0, quiet), 1);  // Huffman, no window
    EXPECT_TRUE(watch_.positions.empty());
    EXPECT_EQ(written(), wav(40000));
}

TEST_F(AudioTrack, ThirdSectionOfAMultiSectionPlayerIsNamed) {
    player::TrackUnpacking o;
    o.showProgress = true;
    // Sections count from 0 here and from 1 in the label, so 2 is shown as 第3节.
    o.section = 2;
    EXPECT_EQ(run(rec::packAudio(wav(300000), 2), 2, o), 1);  // zlib chunks: one step per chunk
    EXPECT_EQ(watch_.label, QStringLiteral("正在打开第3节"));
    EXPECT_EQ(watch_.maximum, 4);
    EXPECT_EQ(watch_.positions, (std::vector<int>{0, 1, 2}));
}

TEST_F(AudioTrack, FailuresShowTheirMessages) {
    // A zlib chunk that does not inflate.
    Blob chunk;
    rec::ByteWriter w(chunk);
    w.i32(1);
    w.i32(6);
    // 0x78 0x9C is a valid zlib header, so it is the data after it that fails to inflate. The 6
    // written before is the number of these bytes.
    w.bytes(Blob{0x78, 0x9C, 1, 2, 3, 4});
    player::TrackUnpacking o;
    o.showProgress = true;
    EXPECT_EQ(run(chunk, 2, o), -1);
    EXPECT_EQ(watch_.messages, QStringList{QStringLiteral("解压缩2失败")});

    // The track cannot be created.
    watch_.messages.clear();
    // An opener that returns -1 stands for a file that cannot be created. The chunk is the broken
    // one from above, yet only the opener's message is expected, not the one about inflating.
    EXPECT_EQ(player::unpackTrack([] { return -1; }, chunk, 2, o, *view_), -1);
    EXPECT_EQ(watch_.messages, QStringList{QStringLiteral("failed2")});

    // A stored length the chunk cannot hold: one line naming it.
    watch_.messages.clear();
    Blob bad;
    rec::ByteWriter b(bad);
    // The chunk is just this four-byte length, with no track bytes behind it.
    b.i32(99999999);
    EXPECT_EQ(run(bad, 1, o), -1);
    ASSERT_EQ(watch_.messages.size(), 1);
    EXPECT_TRUE(watch_.messages[0].contains(QStringLiteral("99999999"))) << watch_.messages[0].toStdString();
}

}  // namespace
