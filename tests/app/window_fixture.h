#pragma once
// A player window on a recording written by our own writer, with the sound
// device replaced by one that logs its commands and message boxes captured.
// Unless a test asks for the real timers, the window's clock is the core
// tests' hand clock, whose timers never tick, so the test drives the frame and
// cursor steps itself. It fails to start (the glide has one sub-step a frame)
// unless a test wants the sub-steps the frame interval gives.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/play_form.h"
#include "control/control_form.h"
#include "format/recording_decoder.h"
#include "platform/periodic_timer.h"
#include "platform/qt/message_box.h"
#include "tests/player/core_fixture.h"
#include "tests/support/test_recordings.h"

// The windows under test.
using namespace app;
using namespace control;

namespace app_testing {

using rec::testing::Blob;
using rec::testing::singlePlayer;
using rec::testing::threeSectionPlayer;
using rec::testing::windowedOptions;
// The core's tests' logging sound device and clock serve the windows too.
using player_testing::HandClock;
using player_testing::LoggingDevice;
using player_testing::pictureAt;

// A file in the temporary folder, executable, removed with the object.
struct TempFile : rec::testing::TempFile {
    explicit TempFile(const Blob& bytes) : rec::testing::TempFile(bytes, true), path(rec::testing::TempFile::path()) {}
    const std::string path;
};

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
    }

    // Opens `file` in a shown player window. `clock`: the real timers, else
    // the hand clock (its timers exist and never tick).
    void open(const Blob& file, const std::string& commandLine = {}, bool clock = false) {
        control.reset();
        player.reset();
        recording = rec::testing::opened(file);
        hand = HandClock{};
        hand.failBegin = !glideSubSteps;
        hand.faults = clockFaults;
        TPlayForm::Options options;
        options.commandLine = commandLine;
        if (!clock) options.clock = &hand;
        if (!realSoundDevice) options.makeDevice = [this] { return std::make_unique<LoggingDevice>(audio); };
        player = std::make_unique<TPlayForm>(recording, options);
        control = std::make_unique<TControlForm>(player->core());
        player->attachControlForm(control.get());
        player->show();
        if (!clock && !glideSubSteps) messages.removeAll(QStringLiteral("设置定时器失败"));
    }

    // The picture after frame k as the library rebuilds it, with the cursor of
    // frame k drawn over it.
    rec::Image expectedAt(std::int32_t k, bool withCursor = true) const {
        return pictureAt(*recording, player->core().state().section, k, withCursor);
    }

    rec::Image shown() const { return player->Image1->shown(); }

    void step(int times = 1) {
        for (int i = 0; i < times; ++i) player->core().onFrameTick();
    }

    HandClock hand;
    std::shared_ptr<const rec::Recording> recording;
    std::unique_ptr<TPlayForm> player;
    std::unique_ptr<TControlForm> control;
    bool realSoundDevice = false;   // the SDL device instead of the logging one
    bool glideSubSteps = false;     // the hand clock starts: interval / 40 sub-steps a frame
    HandClock::Faults clockFaults;  // what the hand clock fails
    QStringList messages;
    std::vector<std::string> audio;
};

}  // namespace app_testing
