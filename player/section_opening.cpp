// Opening a section: the one place where a section becomes current. In order:
// its blocks, its sound track and the device, its header and caption, the
// layout, the first picture, the clock and the sound, then the control window.
// And the switch from one section to another.
#include <utility>

#include "player/playback_core.h"
#include "player/track_unpacking.h"
#include "text_encoding.h"

namespace player {

bool PlaybackCore::openSectionAudio() {
    if (!track_ && ports_.makeTrack) track_ = ports_.makeTrack();
    TrackUnpacking options;
    options.showProgress = playSettings.showProgress == 1;
    options.section = multiSection ? currentSection : -1;
    auto openTrack = [this] { return track_ ? track_->openForWriting() : -1; };
    if (unpackTrack(openTrack, section_.audioChunk(file_.bytes()), playSettings.audioCoding, options, view_) == -1) {
        showMessage("读取声音失败");
        return false;
    }
    if (audio.openAudio(track_->path()) != 0) {
        showMessage("打开声音设备失败");
        return false;
    }
    return true;
}

void PlaybackCore::setPlayRange(std::int32_t first, std::int32_t end) {
    requestedRange_.emplace(first, end);
}

void PlaybackCore::readPlayRange() {
    if (requestedRange_) {
        // A driver's range, kept inside the section.
        const std::int32_t n = streamHeader.frameCount;
        const std::int32_t first = std::clamp(requestedRange_->first, 0, std::max(n - 1, 0));
        const std::int32_t end = std::clamp(requestedRange_->second, first + 1, std::max(n, first + 1));
        if (n > 0) {
            playRangeActive = true;
            playRangeStart = first;
            playRangeEnd = end;
        }
        return;
    }
    if (multiSection) return;
    if (auto range = rec::parsePlayRange(commandLine_, streamHeader.frameCount)) {
        playRangeActive = true;
        playRangeStart = range->start;
        playRangeEnd = range->end;
    }
}

CursorDraw PlaybackCore::cursorAt(double x, double y) const {
    if (!streamHeader.hasCursor() || !builder_ || !overlays_.cursor) return {};
    return CursorDraw{x, y, &builder_->cursorIcon()};
}

void PlaybackCore::show(const Rect& changed) {
    view_.showPicture(composer_.screen(), changed, scaledView);
}

void PlaybackCore::showFirstPicture() {
    // The stretched first picture shows no cursor; the full-size one shows it at
    // the start of the first glide.
    CursorDraw cursor = scaledView ? CursorDraw{} : cursorAt(cursorFromX, cursorFromY);
    damageAll();
    show(composer_.presentFrame(frameBuffer_, std::exchange(damage_, Rect{}), scaledView, nullptr, cursor));
    composer_.saveTimeArea(frameBuffer_);
    // The saved area is the frame shown's: frame 0, or the play range's first.
    timeDrawnFrame = playRangeActive ? playRangeStart : 0;
}

void PlaybackCore::repareplay2(int index) {
    // A message box of the opening runs other work; a frame tick queued from
    // the section before must not step into the half-opened one.
    opening_ = true;
    openSection(index);
    opening_ = false;
    if (!closing_ && reader_) startClockAndSound();
}

void PlaybackCore::openSection(int index) {
    if (closing_) return;
    if (file_.size() == 0) {
        showMessage("failed1");
        return;
    }
    auto section = rec::readSection(file_.bytes(), layout_, index);
    if (!section) {
        failOnBadRecording(section.error());
        return;
    }
    reader_.reset();
    section_ = std::move(*section);
    playSettings = section_.settings;
    windowTitle_ = rec::gbToUtf8(playSettings.windowTitleText());
    hasAudio = section_.hasAudio() && openSectionAudio();

    streamHeader = section_.header;
    const rec::CaptionFields& c = section_.caption;
    FontSpec font{rec::gbToUtf8(c.captionFontName),
                  c.captionFontSize,
                  c.bold == 1,
                  c.italic == 1,
                  c.underline == 1,
                  c.strikeOut == 1};
    composer_.setCaption(overlays_.caption ? rec::gbToUtf8(c.captionText) : std::string(), c.captionX, c.captionY, font,
                         static_cast<std::uint32_t>(c.captionFontColor));

    imageWidth = streamHeader.frameWidth;
    imageHeight = streamHeader.frameHeight;
    view_.layoutPicture();
    // The window is placed once, from the first section's settings: the first
    // opening centres it at the picture's size (it was centred at its designed
    // size before); later sections and loops leave it where the viewer put it.
    if (!windowPlaced_) {
        windowPlaced_ = true;
        if (playSettings.usePosition != 1 && playSettings.fullScreen != 1) view_.centreOnDesktop();
    }

    paused_ = false;
    fastPlay = false;
    view_.transportChanged();

    playRangeActive = false;
    readPlayRange();
    totalFrames = streamHeader.frameCount;

    try {
        reader_.emplace(file_.bytes(), section_);
        builder_.emplace(section_, payloadMessages());
        frameBuffer_ = rec::Image(streamHeader.frameWidth, streamHeader.frameHeight);
        cache_.emplace(section_);
        jumpedCursor_.reset();
        if (playRangeActive) {
            seekRebuild(playRangeStart);
            nextFrame = playRangeStart + 1;
        } else {
            reader_->seekToFirstRecord();
            rec::FrameRecord first = reader_->readRecord(0);
            builder_->apply(first, &frameBuffer_);
            cursorFromX = first.cursor.x;
            cursorFromY = first.cursor.y;
            nextFrame = 1;
        }
        cursorStep = 0;
        composer_.drawCaption(frameBuffer_);
        showFirstPicture();
        // The first glide's target: the next record's cursor position. A
        // recording of one frame has no next record and the cursor stays.
        cursorToX = cursorFromX;
        cursorToY = cursorFromY;
        if (streamHeader.hasCursor() && nextFrame < totalFrames) readCursorTarget();
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        reader_.reset();
        failOnBadRecording(e.what());
        return;
    }
}

void PlaybackCore::startClockAndSound() {
    startClock();
    if (hasAudio) {
        std::int64_t from =
            playRangeActive ? PlayerAudio::framePosition(streamHeader.frameInterval, playRangeStart) : 0;
        if (audio.startAudio(from) != 0) {
            showMessage("播放声音失败");
            audio.closeAudio(true);
            hasAudio = false;
        }
    }
    setUpControlWindow();
}

int PlaybackCore::keyIndexFor(std::int32_t t) const {
    // The last key frame at or before t, or the last pair.
    const auto& keys = section_.keyFrames;
    const int pairs = static_cast<int>(keys.size());
    for (int i = 0; i + 1 < pairs; ++i)
        if (keys[static_cast<std::size_t>(i)].frame <= t && t < keys[static_cast<std::size_t>(i) + 1].frame) return i;
    return std::max(pairs - 1, 0);
}

void PlaybackCore::setUpControlWindow() {
    // The thumb on the key frame of the first picture: the last pair at or
    // before the play range's start.
    const int pairs = static_cast<int>(section_.keyFrames.size());
    const int k = playRangeActive && pairs > 1 ? keyIndexFor(playRangeStart) : 0;
    view_.sectionStarted(std::max(pairs - 1, 0), k);
}

void PlaybackCore::stopTimers(bool report) {
    playing = 0;
    const int frame = clock_.killTimer(frameTimerId);
    const int cursor = clock_.killTimer(cursorTimerId);
    frameTimerId = cursorTimerId = 0;
    const int period = clock_.endPeriod();
    if (!report) return;
    if (frame != 0) showMessage("error1");
    if (cursor != 0) showMessage("error2");
    if (period != 0) showMessage("error3");
}

void PlaybackCore::playdjexei(int index) {
    if (index < 0 || index >= sectionCount || closing_) return;
    // The device lets go of the track before the next section writes it.
    if (hasAudio) audio.closeAudio(false);
    hasAudio = false;
    // Stop the clock; the results are not reported at a switch.
    stopTimers(false);
    skipCounter = 0;
    currentSection = index;
    view_.sectionCounter(index + 1, sectionCount);
    repareplay2(index);
}

}  // namespace player
