// The cursor's glide between the position of the frame on screen and that of
// the next record, one sub-step per cursor tick, drawn over the saved pixels of
// the screen.
#include "player/playback_core.h"

namespace player {

void PlaybackCore::readCursorTarget() {
    const rec::CursorPosition c = reader_->readCursorPosition();
    cursorToX_ = c.x;
    cursorToY_ = c.y;
}

bool PlaybackCore::glideIdle() const {
    return !streamHeader_.hasCursor() || (!frameHasMark_ && cursorStep_ >= cursorStepCount_);
}

void PlaybackCore::onCursorTick() {
    if (closing_ || playing_ == 0) return;
    const int s = ++cursorStep_;
    const int n = cursorStepCount_;
    if (!gate_.idle() || s >= n || !streamHeader_.hasCursor()) return;
    // (-1000, -1000) is a position that does not exist.
    if ((cursorFromX_ == -1000 && cursorFromY_ == -1000) || (cursorToX_ == -1000 && cursorToY_ == -1000)) return;
    if (frameHasMark_) {
        // The cursor holds still at a click for half the frame, then glides over
        // the sub-steps left.
        if (s > n / 2) {
            cursorStepCount_ = n - s;
            cursorStep_ = 0;
            frameHasMark_ = false;
        }
        return;
    }
    if (scaledView_ || !coreOptions_.overlays.cursor) return;
    const double fx = (cursorToX_ - cursorFromX_) * static_cast<double>(s) / static_cast<double>(n) + cursorFromX_;
    const double fy = (cursorToY_ - cursorFromY_) * static_cast<double>(s) / static_cast<double>(n) + cursorFromY_;
    // A sub-step that leaves the cursor on the same pixel shows nothing new.
    const rec::Rect changed = composer_.moveCursor(cursorAt(fx, fy));
    if (!changed.empty()) show(changed);
}

}  // namespace player
