// The frame step: shows record nextFrame. It ends the recording when there is
// nothing left, reports the position (readout, thumb), draws the record's
// rectangles into the back buffer with the caption and the time readout,
// composes the screen with the cursor at the start of its glide, reads the
// glide's target, and, when frame ticks were missed meanwhile, passes over
// records that change nothing so that playback keeps pace with the clock.
#include <algorithm>
#include <utility>

#include "format/play_time.h"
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
    return rec::formatPlayTime(frames, streamHeader_.frameInterval);
}

bool PlaybackCore::showsTime() const {
    switch (coreOptions_.overlays.time) {
    case Overlays::Time::Always: return true;
    case Overlays::Time::Never: return false;
    case Overlays::Time::AsRecorded: break;
    }
    return menu_.showTime;
}

bool PlaybackCore::recordingEnded() {
    // The end of the section, or of the play range.
    if (nextFrame_ < timeline_.endFrame(currentSection_)) return false;
    gate_.open();
    if (coreOptions_.stopAtEnd) {
        playing_ = 0;
        view_.sectionEnded();
        return true;
    }
    const int count = recording_->sectionCount();
    if (!recording_->multiSection()) {
        if (!menu_.loop || timeline_.ranged(currentSection_)) view_.requestClose();
        else restart();
    } else if (currentSection_ + 1 != count) {
        switchSection(currentSection_ + 1);
    } else if (!menu_.loop) {
        view_.requestClose();
    } else {
        switchSection(0);
    }
    return true;
}

void PlaybackCore::drawRecord(std::int32_t k) {
    // The cursor image and the picture content of record k; its cursor position
    // was read by the step before.
    rec::FrameRecord record;
    reader_->readRecordBody(k, record);
    record.cursor = jumpedCursor_ ? *jumpedCursor_
                                  : rec::CursorPosition{static_cast<std::int32_t>(cursorFromX_),
                                                        static_cast<std::int32_t>(cursorFromY_)};
    jumpedCursor_.reset();
    builder_->apply(record, &frameBuffer_);
    for (const rec::RecordBlock& b : record.blocks)
        damage_ = damage_.united(rec::Rect{b.left, b.top, b.width(), b.height()});
    // The reader stands at the next record: what a rebuild after k would leave.
    if (cache_ && coreOptions_.keepSeekPictures && cache_->wants(k))
        cache_->keep(k, builder_->state(), reader_->position());
}

void PlaybackCore::catchUp(int ticks) {
    if (ticks <= 1 || playing_ != 1 || nextFrame_ >= totalFrames_ - 2) return;
    passOver(ticks - 1);
}

void PlaybackCore::cutIdleStretch() {
    if (playing_ != 1) return;
    const std::int32_t count = timeline_.passedAt(currentSection_, nextFrame_);
    if (count <= 0) return;
    passOver(count);
    // What the passed records' time held is silence: the sound goes on from
    // the frame shown now.
    if (hasAudio_ && !fastPlay_) audio_.resyncAudio(streamHeader_.frameInterval, nextFrame_);
}

void PlaybackCore::passOver(int records) {
    if (records <= 0) return;
    const bool cursor = streamHeader_.hasCursor();
    for (int j = 0; j < records; ++j) {
        if (j > 0 && cursor) readCursorTarget();
        // Records with a new cursor image or a block are always shown, and the
        // last two records are never passed over.
        if (nextFrame_ >= totalFrames_ - 2 || !reader_->skipRecordWithoutContent()) return;
        // The readout's restore is carried over a passed record only when the
        // frame before it left a readout in the back buffer: otherwise the saved
        // pixels are an older picture's and putting them back would corrupt it.
        if (timeDrawnFrame_ == nextFrame_ - 1) timeDrawnFrame_ = nextFrame_;
        ++nextFrame_;
    }
    if (cursor) readCursorTarget();
}

void PlaybackCore::presentCurrentFrame() {
    const std::int32_t k = nextFrame_;
    frameHasMark_ = false;
    FrameMark mark;
    bool drawMark = false;
    if (options_.hasMarkList) {
        if (const rec::ClickMark* m = rec::clickMarkAt(section_->marks, k)) {
            frameHasMark_ = true;
            // A mark whose position is not a number is not drawn; the cursor
            // still holds at it.
            if (options_.drawMarks && coreOptions_.overlays.marks && m->x && m->y) {
                mark = FrameMark{*m->x, *m->y, m->kind};
                drawMark = true;
            }
        }
    }
    show(composer_.presentFrame(frameBuffer_, std::exchange(damage_, rec::Rect{}), scaledView_,
                                drawMark ? &mark : nullptr, cursorAt(cursorFromX_, cursorFromY_)));
}

void PlaybackCore::onFrameTick() {
    if (closing_ || opening_ || rebuilding_ || !reader_) return;
    const StepGate gate = gate_.state();
    if (gate == StepGate::Held) return;
    // During the track bar's jump only its own step runs; a tick queued before
    // the jump and delivered under a message box of its step does nothing.
    const bool jump = gate == StepGate::TrackBarJump;
    if (jump && !std::exchange(jumpStep_, false)) return;
    if (!jump && frameStepDepth_ > 0) {
        // A tick posted before the step that is suspended under its message box:
        // it counts as missed, as the ticks during the step do. Only the track
        // bar's jump runs a step inside another.
        gate_.countMissed();
        return;
    }
    if (!jump) gate_.beginStep();
    StepDepth depth(frameStepDepth_);
    try {
        cutIdleStretch();
        if (recordingEnded()) return;
        const std::int32_t k = nextFrame_;
        if (k - 1 == timeDrawnFrame_) damage_ = damage_.united(composer_.restoreTimeArea(frameBuffer_));
        thumb_ = keyIndexFor(k);
        listeners_.showPosition(k, "帧: " + std::to_string(k + 1) + "/" + std::to_string(totalFrames_) +
                                       " 时间: " + playTime(k + 1) + "/" + playTime(totalFrames_));
        cursorStep_ = 0;
        cursorStepCount_ = 0;
        if (streamHeader_.hasCursor()) {
            cursorFromX_ = cursorToX_;
            cursorFromY_ = cursorToY_;
        }
        drawRecord(k);
        damage_ = damage_.united(composer_.drawCaption(frameBuffer_));
        if (streamHeader_.hasCursor() && k + 1 < totalFrames_) readCursorTarget();
        if (showsTime()) {
            damage_ =
                damage_.united(composer_.drawTimeReadout(frameBuffer_, playTime(k + 1) + "/" + playTime(totalFrames_)));
            timeDrawnFrame_ = k;
        }
        presentCurrentFrame();
        ++nextFrame_;
        catchUp(gate_.ticksOfStep());
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        failOnBadRecording(e.what());
        // The step is over: closing must not wait for it (the track bar's
        // jump opens its own gate).
        if (!jump) gate_.endStep();
        return;
    }
    cursorStepCount_ = cursorStepsPerFrame_ - cursorStep_ - 1;
    cursorStep_ = 0;
    gate_.endStep();
    // A step-by-step lesson: playing stops at the click, the viewer goes on.
    if (pauseAtMarks_ && frameHasMark_ && !closing_) setPaused(true);
}

}  // namespace player
