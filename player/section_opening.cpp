// Opening a section: the one place where a section becomes current. In order:
// its options, its sound track and the device, its header and caption, the
// layout, the first picture, the clock and the sound, then the control window.
// And the switch from one section to another.
#include <algorithm>
#include <utility>

#include "format/mapped_file.h"
#include "format/text_encoding.h"
#include "player/playback_core.h"
#include "player/track_unpacking.h"

namespace player {

bool PlaybackCore::openSectionAudio() {
    if (!track_ && ports_.makeTrack) track_ = ports_.makeTrack();
    TrackUnpacking unpacking;
    unpacking.showProgress = options_.showProgress;
    unpacking.section = recording_->multiSection() ? currentSection_ : -1;
    auto openTrack = [this] { return track_ ? track_->openForWriting() : -1; };
    if (unpackTrack(openTrack, section_->audioChunk(recording_->bytes()), section_->settings.audioCoding, unpacking,
                    view_) == -1) {
        showMessage("读取声音失败");
        return false;
    }
    if (audio_.openAudio(track_->path()) != 0) {
        showMessage("打开声音设备失败");
        return false;
    }
    return true;
}

void PlaybackCore::workOutIdleCuts() {
    timeline_.setIdleLimit(idleLimitMs_);
    if (idleLimitMs_ <= 0 || !section_) return;
    // The track as it plays: the file it was unpacked into, read where it is.
    std::optional<rec::MappedFile> track;
    if (hasAudio_ && track_) {
        auto mapped = rec::MappedFile::open(track_->path());
        if (!mapped) {  // its silences unknown: nothing is cut
            timeline_.setCuts(currentSection_, {});
            return;
        }
        track.emplace(std::move(*mapped));
    }
    timeline_.setCuts(currentSection_,
                      idleCuts(recording_->bytes(), *section_, track ? track->bytes() : rec::Bytes{}, idleLimitMs_));
}

const Timeline& PlaybackCore::timeline() const {
    // The rate changes by command; the timeline reads it when asked.
    timeline_.setRate(rate_);
    return timeline_;
}

CursorDraw PlaybackCore::cursorAt(double x, double y) const {
    if (!streamHeader_.hasCursor() || !builder_ || !coreOptions_.overlays.cursor) return {};
    return CursorDraw{x, y, &builder_->cursorIcon()};
}

void PlaybackCore::show(const rec::Rect& changed) {
    view_.showPicture(composer_.screen(), changed, scaledView_);
}

void PlaybackCore::showFirstPicture() {
    // The stretched first picture shows no cursor; the full-size one shows it at
    // the start of the first glide.
    CursorDraw cursor = scaledView_ ? CursorDraw{} : cursorAt(cursorFromX_, cursorFromY_);
    damageAll();
    show(composer_.presentFrame(frameBuffer_, std::exchange(damage_, rec::Rect{}), scaledView_, nullptr, cursor));
    composer_.saveTimeArea(frameBuffer_);
    // The saved area is the frame shown's: frame 0, or the play range's first.
    timeDrawnFrame_ = timeline_.firstFrame(currentSection_);
}

void PlaybackCore::beginSectionOpening(int index) {
    // A message box of the opening runs other work; a frame tick queued from
    // the section before must not step into the half-opened one.
    opening_ = true;
    openSection(index);
    opening_ = false;
    if (!closing_ && reader_) startClockAndSound();
}

void PlaybackCore::openSection(int index) {
    if (closing_) return;
    reader_.reset();
    markFrames_.clear();
    try {
        section_ = &recording_->section(index);
    } catch (const rec::FormatError& e) {  // a section whose blocks do not read
        section_ = nullptr;
        failOnBadRecording(e.what());
        return;
    }
    options_ = section_->options;
    // The section's own time readout and auto scale are in force from now on;
    // the window's shape and what happens at the end stay the viewer's.
    menu_.showTime = options_.showTime;
    menu_.autoScale = options_.autoScale;
    hasAudio_ = section_->hasAudio() && openSectionAudio();

    streamHeader_ = section_->header;
    if (options_.hasMarkList) markFrames_ = rec::markedFrames(section_->marks, streamHeader_.frameCount);
    workOutIdleCuts();
    const rec::CaptionFields& c = section_->caption;
    FontSpec font{rec::gbToUtf8(c.captionFontName),
                  c.captionFontSize,
                  c.bold == 1,
                  c.italic == 1,
                  c.underline == 1,
                  c.strikeOut == 1};
    composer_.setCaption(coreOptions_.overlays.caption ? rec::gbToUtf8(c.captionText) : std::string(), c.captionX,
                         c.captionY, font, static_cast<std::uint32_t>(c.captionFontColor));

    view_.layoutPicture();
    // The window is placed once, from the first section's settings: the first
    // opening centres it at the picture's size (it was centred at its designed
    // size before); later sections and loops leave it where the viewer put it.
    if (!windowPlaced_) {
        windowPlaced_ = true;
        if (!options_.usePosition && !options_.fullScreen) view_.centreOnDesktop();
    }

    paused_ = false;
    fastPlay_ = false;
    listeners_.transportChanged();

    totalFrames_ = streamHeader_.frameCount;

    try {
        const rec::Bytes file = recording_->bytes();
        reader_.emplace(file, *section_);
        builder_.emplace(*section_, payloadMessages());
        frameBuffer_ = rec::Image(streamHeader_.frameWidth, streamHeader_.frameHeight);
        cache_.emplace(*section_);
        jumpedCursor_.reset();
        if (timeline_.ranged(currentSection_)) {
            const std::int32_t first = timeline_.firstFrame(currentSection_);
            seekRebuild(first);
            nextFrame_ = first + 1;
        } else {
            reader_->seekToFirstRecord();
            rec::FrameRecord first = reader_->readRecord(0);
            builder_->apply(first, &frameBuffer_);
            cursorFromX_ = first.cursor.x;
            cursorFromY_ = first.cursor.y;
            nextFrame_ = 1;
        }
        cursorStep_ = 0;
        composer_.drawCaption(frameBuffer_);
        showFirstPicture();
        // The first glide's target: the next record's cursor position. A
        // recording of one frame has no next record and the cursor stays.
        cursorToX_ = cursorFromX_;
        cursorToY_ = cursorFromY_;
        if (streamHeader_.hasCursor() && nextFrame_ < totalFrames_) readCursorTarget();
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        reader_.reset();
        failOnBadRecording(e.what());
        return;
    }
}

void PlaybackCore::startClockAndSound() {
    startClock();
    if (hasAudio_) {
        const std::int64_t from =
            PlayerAudio::framePosition(streamHeader_.frameInterval, timeline_.firstFrame(currentSection_));
        if (audio_.startAudio(from) != 0) {
            showMessage("播放声音失败");
            audio_.closeAudio(true);
            hasAudio_ = false;
        }
    }
    setUpControlWindow();
}

int PlaybackCore::keyIndexFor(std::int32_t t) const {
    // The last key frame at or before t; the first when none is.
    const auto keys = keyFrames();
    int i = 0;
    while (i + 1 < static_cast<int>(keys.size()) && keys[static_cast<std::size_t>(i) + 1].frame <= t) ++i;
    return i;
}

void PlaybackCore::setUpControlWindow() {
    // The thumb on the key frame of the first picture (the play range's start).
    thumb_ = keyIndexFor(nextFrame_ - 1);
    listeners_.sectionStarted();
}

void PlaybackCore::switchSection(int index) {
    if (index < 0 || index >= recording_->sectionCount() || closing_) return;
    // The device lets go of the track before the next section writes it.
    if (hasAudio_) audio_.closeAudio(false);
    hasAudio_ = false;
    // Stop the clock; the results are not reported at a switch.
    stopTimers();
    gate_.open();
    start(index);
}

}  // namespace player
