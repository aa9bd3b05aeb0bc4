// The core's life: the player file opened, the first section's window options,
// the waits that keep layout changes and closing apart from frame steps, and
// closing.
#include <chrono>

#include "player/playback_core.h"
#include "text_encoding.h"

namespace player {
namespace {

// The command line the player keeps: at most 1023 characters, as its fixed
// buffer held; the play-range option needs far fewer.
constexpr std::size_t kCommandLineMax = 1023;

// Waits for a step of the driving thread never last longer than this; a step
// that does is given up on rather than hanging the window.
constexpr std::chrono::milliseconds kMaxWait{5000};

}  // namespace

PlaybackCore::PlaybackCore(CorePorts ports, std::string commandLine)
    : audio(ports.makeDevice),
      ports_(std::move(ports)),
      view_(*ports_.view),
      clock_(*ports_.clock),
      commandLine_(commandLine.substr(0, std::min(commandLine.size(), kCommandLineMax))),
      composer_(*ports_.drawer) {}

PlaybackCore::~PlaybackCore() {
    // A core destroyed without closing (tests) still stops its timers before
    // their ticks could reach it.
    if (frameTimerId) clock_.killTimer(frameTimerId);
    if (cursorTimerId) clock_.killTimer(cursorTimerId);
}

void PlaybackCore::showMessage(const std::string& text) {
    view_.showMessage(text);
}

rec::PictureBuilder::MessageSink PlaybackCore::payloadMessages() {
    return [this](std::int32_t, const std::string& message) { showMessage(message); };
}

void PlaybackCore::failOnBadRecording(const std::string& message) {
    showMessage(message);
    view_.requestClose();
}

bool PlaybackCore::openFile(const std::string& path) {
    auto file = rec::MappedFile::open(path);
    if (!file) {
        showMessage("failed1");
        return false;
    }
    file_ = std::move(*file);
    auto layout = rec::locateSections(file_.bytes());
    if (!layout) {
        // Not a recording at all: nothing is applied and nothing plays.
        showMessage(layout.error());
        return false;
    }
    layout_ = std::move(*layout);
    multiSection = layout_.multiSection;
    sectionCount = layout_.sectionCount();
    return true;
}

void PlaybackCore::repareplay1(int index) {
    auto section = rec::readSection(file_.bytes(), layout_, index);
    if (!section) {
        showMessage(section.error());
        return;
    }
    playSettings = section->settings;
    rec::PlaySettings& s = playSettings;
    // A maximized window without a border counts as full screen.
    if (s.fullScreen == 0 && s.sizeableBorder == 0 && s.maximized == 1) s.fullScreen = 1;
    menu.fullScreen = s.fullScreen != 0;
    menu.showTime = s.showTime != 0;
    menu.autoScale = s.autoScale != 0;
    menu.loop = s.loopPlay != 0;
    menu.exitAtEnd = s.exitAtEnd != 0;
    view_.applyWindowOptions(s, rec::gbToUtf8(s.windowTitleText()));
}

std::string PlaybackCore::sectionCaption(int index) const {
    if (index < 0 || index >= sectionCount) return {};
    return rec::gbToUtf8(layout_.sections[static_cast<std::size_t>(index)].caption);
}

bool PlaybackCore::waitUntilNoFrameStep() {
    const auto start = std::chrono::steady_clock::now();
    while (skipCounter != 0) {
        // A frame step suspended on this very thread (under a message box it
        // opened) cannot finish while we wait for it.
        if (frameStepDepth_ > 0 || std::chrono::steady_clock::now() - start > kMaxWait) return false;
        clock_.waitBriefly();
    }
    return true;
}

void PlaybackCore::holdFrameSteps() {
    waitUntilNoFrameStep();
    skipCounter = -1;
}

void PlaybackCore::releaseFrameSteps() {
    skipCounter = 0;
}

void PlaybackCore::close(const std::function<void()>& afterClockStopped) {
    // Closing runs once; a request or a frame tick that arrives meanwhile does nothing.
    if (closing_) return;
    closing_ = true;
    if (playing == 1 || paused_) {
        playing = 0;
        if (clock_.killTimer(frameTimerId) != 0) showMessage("error1");
        if (clock_.killTimer(cursorTimerId) != 0) showMessage("error2");
        frameTimerId = cursorTimerId = 0;
        if (clock_.endPeriod() != 0) showMessage("error3");
    }
    if (afterClockStopped) afterClockStopped();
    waitUntilNoFrameStep();
    // The cursor timer is killed, which cancels a send still waiting for us;
    // this only lets a cursor step that is under way on this thread end.
    const auto start = std::chrono::steady_clock::now();
    while (inCursorStep != 0 && std::chrono::steady_clock::now() - start < kMaxWait) clock_.waitBriefly();
    skipCounter = -1;
    if (hasAudio) audio.closeAudio(true);
}

}  // namespace player
