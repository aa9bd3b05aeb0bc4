#pragma once
// A player window on a recording written by our own writer, with the sound
// device replaced by one that logs its commands and message boxes captured.
// Unless a test asks for the clock, the timers are not started (the device
// reports no capabilities), so the test drives the frame and cursor steps itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/play_form.h"
#include "control/control_form.h"
#include "core_fixture.h"
#include "message_box.h"
#include "periodic_timer.h"
#include "recording_decoder.h"
#include "recording_fixture.h"

namespace player_testing {

using Blob = std::vector<std::uint8_t>;

// The core's tests' logging sound device and recordings serve the windows too.
using core_testing::LoggingDevice;
using core_testing::singlePlayer;
using core_testing::threeSectionPlayer;
using core_testing::windowedOptions;

// A file in the temporary folder, executable, removed with the object.
class TempFile {
public:
    explicit TempFile(const Blob& bytes) {
        char name[] = "/tmp/recplay-file-XXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::fchmod(fd, 0755);
        ::close(fd);
        path = name;
    }
    ~TempFile() { ::unlink(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::string path;
};

// The picture after frame k of a file's section as the library rebuilds it,
// with the cursor of frame k drawn over it.
inline rec::Image pictureAt(const Blob& file, int sectionIndex, std::int32_t k, bool withCursor = true) {
    auto layout = rec::locateSections(file);
    auto section = rec::readSection(file, *layout, sectionIndex);
    auto rebuilt = rec::rebuildPicture(file, *section, k);
    EXPECT_TRUE(rebuilt.ok());
    rec::Image picture = rebuilt->picture;
    if (withCursor && rebuilt->hasCursor)
        rec::drawImageBlended(picture, rebuilt->cursorIcon, rebuilt->cursor.x, rebuilt->cursor.y);
    return picture;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        recplatform::setMessageHook([this](const QString& m) { messages << m; });
    }
    void TearDown() override {
        control.reset();
        player.reset();
        recplatform::setMessageHook({});
        recplatform::setMessageTitle({});
        recplatform::setTimerFaults({});
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    // Opens `file` in a shown player window. `clock`: start the real timers.
    void open(const Blob& file, const std::string& commandLine = {}, bool clock = false) {
        if (!path_.empty()) ::unlink(path_.c_str());  // the file of an earlier opening in the same test
        char name[] = "/tmp/recplay-player-test-XXXXXX";
        int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
        ::close(fd);
        path_ = name;
        file_ = file;
        if (!clock) recplatform::setTimerFaults({.deviceCaps = true});
        TPlayForm::Options options;
        options.commandLine = commandLine;
        if (!realSoundDevice) options.makeDevice = [this] { return std::make_unique<LoggingDevice>(audio); };
        player = std::make_unique<TPlayForm>(QString::fromStdString(path_), options);
        control = std::make_unique<TControlForm>(player->core());
        player->attachControlForm(control.get());
        player->show();
        if (!clock) {
            recplatform::setTimerFaults({});
            messages.removeAll(QStringLiteral("设置定时器失败"));
        }
    }

    // The picture after frame k as the library rebuilds it, with the cursor of
    // frame k drawn over it.
    rec::Image expectedAt(std::int32_t k, bool withCursor = true) const {
        return pictureAt(file_, player->core().currentSection, k, withCursor);
    }

    rec::Image shown() const { return player->Image1->shown(); }

    void step(int times = 1) {
        for (int i = 0; i < times; ++i) player->core().onFrameTick();
    }

    std::unique_ptr<TPlayForm> player;
    std::unique_ptr<TControlForm> control;
    bool realSoundDevice = false;  // the SDL device instead of the logging one
    QStringList messages;
    std::vector<std::string> audio;

private:
    std::string path_;
    Blob file_;
};

}  // namespace player_testing
