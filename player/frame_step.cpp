// The frame step: shows record nextFrame. It ends the recording when there is
// nothing left, reports the position (readout, thumb, title), draws the
// record's rectangles into the back buffer with the caption and the time
// readout, composes the screen with the cursor at the start of its glide, reads
// the glide's target, and, when frame ticks were missed meanwhile, passes over
// records that change nothing so that playback keeps pace with the clock.
#include <utility>

#include "play_time.h"
#include "player/playback_core.h"

namespace player {
namespace {

// Counts the frame steps on the driving thread's stack: a step opens a message
// box for a payload that fails, and the box may run another step, a resize or
// closing meanwhile.
struct StepDepth {
    explicit StepDepth(int& depth) : depth_(depth) { ++depth_; }
    ~StepDepth() { --depth_; }
    int& depth_;
};

}  // namespace

std::string PlaybackCore::playTime(std::int32_t frames) const {
    return rec::formatPlayTime(frames, streamHeader.frameInterval);
}

bool PlaybackCore::showsTime() const {
    switch (overlays_.time) {
    case Overlays::Time::Always: return true;
    case Overlays::Time::Never: return false;
    case Overlays::Time::AsRecorded: break;
    }
    return playSettings.showTime == 1;
}

bool PlaybackCore::recordingEnded() {
    if (nextFrame < totalFrames && !(playRangeActive && nextFrame >= playRangeEnd)) return false;
    skipCounter = 0;
    if (stopAtEnd_) {
        playing = 0;
        view_.sectionEnded();
        return true;
    }
    if (!multiSection) {
        if (!menu.loop || playRangeActive) view_.requestClose();
        else restart();
    } else if (currentSection + 1 != sectionCount) {
        playdjexei(currentSection + 1);
    } else if (!menu.loop) {
        view_.requestClose();
    } else {
        playdjexei(0);
    }
    return true;
}

void PlaybackCore::drawRecord(std::int32_t k) {
    // The cursor image and the picture content of record k; its cursor position
    // was read by the step before.
    rec::FrameRecord record;
    reader_->readRecordBody(k, record);
    record.cursor = jumpedCursor_ ? *jumpedCursor_
                                  : rec::CursorPosition{static_cast<std::int32_t>(cursorFromX),
                                                        static_cast<std::int32_t>(cursorFromY)};
    jumpedCursor_.reset();
    builder_->apply(record, &frameBuffer_);
    for (const rec::RecordBlock& b : record.blocks)
        damage_ = damage_.united(Rect{b.left, b.top, b.width(), b.height()});
    // The reader stands at the next record: what a rebuild after k would leave.
    if (cache_ && cache_->wants(k)) cache_->keep(k, builder_->state(), reader_->position());
}

void PlaybackCore::catchUp(int missed) {
    if (missed <= 1 || playing != 1 || nextFrame >= totalFrames - 2) return;
    const bool cursor = streamHeader.hasCursor();
    for (int j = 0; j < missed - 1; ++j) {
        if (j > 0 && cursor) readCursorTarget();
        // Records with a new cursor image or a block are always shown, and the
        // last two records are never passed over.
        if (nextFrame >= totalFrames - 2 || !reader_->skipRecordWithoutContent()) return;
        // The readout's restore is carried over a passed record only when the
        // frame before it left a readout in the back buffer: otherwise the saved
        // pixels are an older picture's and putting them back would corrupt it.
        if (timeDrawnFrame == nextFrame - 1) timeDrawnFrame = nextFrame;
        ++nextFrame;
    }
    if (cursor) readCursorTarget();
}

void PlaybackCore::presentCurrentFrame() {
    const std::int32_t k = nextFrame;
    frameHasMark = false;
    FrameMark mark;
    bool drawMark = false;
    if (playSettings.hasMarkList == 1) {
        if (auto i = rec::findFrameMark(section_.marks, k)) {
            frameHasMark = true;
            markIndex = *i;
            const rec::MarkRecord& m = section_.marks[*i];
            // A mark whose position is not a number is not drawn; the cursor
            // still holds at it.
            if (playSettings.drawMarks == 1 && overlays_.marks && m.x() && m.y()) {
                mark = FrameMark{*m.x(), *m.y(), m.kind};
                drawMark = true;
            }
        }
    }
    show(composer_.presentFrame(frameBuffer_, std::exchange(damage_, Rect{}), scaledView, drawMark ? &mark : nullptr,
                                cursorAt(cursorFromX, cursorFromY)));
}

void PlaybackCore::onFrameTick() {
    if (closing_ || opening_ || rebuilding_ || !reader_) return;
    const int gate = skipCounter.load();
    if (gate == -1) return;
    // At -2 only the track bar's own step runs; a tick queued before the jump
    // and delivered under a message box of its step does nothing.
    if (gate == -2 && !std::exchange(jumpStep_, false)) return;
    if (gate >= 0 && frameStepDepth_ > 0) {
        // A tick posted before the step that is suspended under its message box:
        // it counts as missed, as the ticks during the step do. Only the track
        // bar's jump (-2) runs a step inside another.
        if (gate > 0) ++skipCounter;
        return;
    }
    if (gate >= 0) skipCounter = 1;
    StepDepth depth(frameStepDepth_);
    try {
        if (recordingEnded()) return;
        const std::int32_t k = nextFrame;
        if (k - 1 == timeDrawnFrame) damage_ = damage_.united(composer_.restoreTimeArea(frameBuffer_));
        view_.showPosition(k, "帧: " + std::to_string(k + 1) + "/" + std::to_string(totalFrames) +
                                  " 时间: " + playTime(k + 1) + "/" + playTime(totalFrames));
        view_.setTitle(playTime(k) + "/" + playTime(totalFrames) + " " + windowTitle_);
        cursorStep = 0;
        cursorStepCount = 0;
        if (streamHeader.hasCursor()) {
            cursorFromX = cursorToX;
            cursorFromY = cursorToY;
        }
        drawRecord(k);
        damage_ = damage_.united(composer_.drawCaption(frameBuffer_));
        if (streamHeader.hasCursor() && k + 1 < totalFrames) readCursorTarget();
        if (showsTime()) {
            damage_ =
                damage_.united(composer_.drawTimeReadout(frameBuffer_, playTime(k + 1) + "/" + playTime(totalFrames)));
            timeDrawnFrame = k;
        }
        presentCurrentFrame();
        ++nextFrame;
        catchUp(skipCounter.load());
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        failOnBadRecording(e.what());
        return;
    }
    cursorStepCount = cursorStepsPerFrame - cursorStep - 1;
    cursorStep = 0;
    if (skipCounter >= 0) skipCounter = 0;
}

}  // namespace player
