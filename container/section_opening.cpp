// Opening a section: the one place where a section becomes current. In order:
// its blocks, its sound track and the device, its header and caption, the
// layout, the first picture, the clock and the sound, then the menus and the
// control window.

#include "app/play_form.h"
#include "container/audio_track.h"
#include "control/control_form.h"
#include "message_box.h"
#include "temp_track.h"
#include "text_encoding.h"

bool TPlayForm::openSectionAudio() {
    if (!track_) {
        if (auto t = recplatform::TempTrack::acquire()) track_ = std::make_unique<recplatform::TempTrack>(std::move(*t));
    }
    AudioTrackOptions options;
    options.showProgress = playSettings.showProgress == 1;
    options.multiSection = multiSection;
    options.currentSection = currentSection;
    options.owner = this;
    auto openTrack = [this] { return track_ ? track_->openForWriting() : -1; };
    if (unpackAudio(openTrack, section_.audioChunk(file_.bytes()), playSettings.audioCoding, options) == -1) {
        showMessage(QStringLiteral("读取声音失败"));
        return false;
    }
    if (audio.openAudio(track_->path().string()) != 0) {
        showMessage(QStringLiteral("打开声音设备失败"));
        return false;
    }
    return true;
}

void TPlayForm::readPlayRange() {
    if (auto range = rec::parsePlayRange(commandLine, streamHeader.frameCount)) {
        playRangeActive = true;
        playRangeStart = range->start;
        playRangeEnd = range->end;
    }
}

CursorDraw TPlayForm::cursorAt(double x, double y) const {
    if (!streamHeader.hasCursor() || !builder_) return {};
    return CursorDraw{x, y, &builder_->cursorIcon()};
}

void TPlayForm::showFirstPicture() {
    // The stretched first picture shows no cursor; the full-size one shows it at
    // the start of the first glide.
    CursorDraw cursor = scaledView ? CursorDraw{} : cursorAt(cursorFromX, cursorFromY);
    composer_.presentFrame(frameBuffer(), *Image1, scaledView, nullptr, cursor);
    composer_.saveTimeArea(frameBuffer());
    // The saved area is the frame shown's: frame 0, or the play range's first.
    timeDrawnFrame = playRangeActive ? playRangeStart : 0;
}

void TPlayForm::repareplay2(int index) {
    // A message box of the opening runs the event loop; a frame tick queued from
    // the section before must not step into the half-opened one.
    opening_ = true;
    openSection(index);
    opening_ = false;
    if (!closing_ && reader_) startClockAndSound();
}

void TPlayForm::openSection(int index) {
    if (closing_) return;
    if (file_.size() == 0) {
        showMessage(QStringLiteral("failed1"));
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
    hasAudio = section_.hasAudio() && openSectionAudio();

    streamHeader = section_.header;
    const rec::CaptionFields& c = section_.caption;
    composer_.setCaption(QString::fromStdString(rec::gbToUtf8(c.captionText)), c.captionX, c.captionY,
                         c.captionFontSize, QString::fromStdString(rec::gbToUtf8(c.captionFontName)),
                         static_cast<std::uint32_t>(c.captionFontColor), c.bold == 1, c.italic == 1,
                         c.underline == 1, c.strikeOut == 1);

    imageWidth = streamHeader.frameWidth;
    imageHeight = streamHeader.frameHeight;
    layoutPicture();
    if (playSettings.usePosition != 1 && playSettings.fullScreen != 1) centreOnDesktop();

    N6->setEnabled(true);
    N12->setEnabled(true);
    N6->setChecked(false);
    N12->setChecked(false);
    fastPlay = false;
    if (ControlForm) ControlForm->resetTransport();

    playRangeActive = false;
    if (!multiSection) readPlayRange();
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
        composer_.drawCaption(frameBuffer());
        showFirstPicture();
        // The first glide's target: the next record's cursor position. A
        // recording of one frame has no next record and the cursor stays.
        cursorToX = cursorFromX;
        cursorToY = cursorFromY;
        if (streamHeader.hasCursor() && nextFrame < totalFrames) readCursorTarget();
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        failOnBadRecording(e.what());
        return;
    }

}

void TPlayForm::startClockAndSound() {
    startClock();
    if (hasAudio) {
        std::int64_t from = playRangeActive ? PlayerAudio::framePosition(streamHeader.frameInterval, playRangeStart) : 0;
        if (audio.startAudio(from) != 0) {
            showMessage(QStringLiteral("播放声音失败"));
            audio.closeAudio(true);
            hasAudio = false;
        }
    }
    setUpControlWindow();
}

void TPlayForm::setUpControlWindow() {
    if (playSettings.popupMenuEnabled == 0) {
        popupMenuAttached = false;
        if (ControlForm) ControlForm->SpeedButton1->setEnabled(false);
    }
    if (playSettings.controlWindowEnabled == 0) N11->setEnabled(false);
    if (!ControlForm) return;
    ControlForm->placeAtScreenCorner();
    if (playSettings.controlWindowEnabled == 1 && playSettings.controlWindowAtStart == 1) {
        N11->setChecked(true);
        ControlForm->show();
        ControlForm->placeAtScreenCorner();  // again, now that its frame is known
    } else if (playSettings.controlWindowEnabled == 0 && ControlForm->isVisible()) {
        ControlForm->close();
    }
    // The thumb on the key frame of the first picture: the last pair at or
    // before the play range's start.
    const auto& keys = section_.keyFrames;
    const int pairs = static_cast<int>(keys.size());
    int k = 0;
    if (playRangeActive && pairs > 1) {
        k = pairs - 1;
        for (int i = 0; i + 1 < pairs; ++i)
            if (keys[i].frame <= playRangeStart && playRangeStart < keys[i + 1].frame) {
                k = i;
                break;
            }
    }
    ControlForm->trackPosition = k;
    ControlForm->setTrackBar(std::max(pairs - 1, 0), k);
}
