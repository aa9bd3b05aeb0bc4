// The cursor's glide between the position of the frame on screen and that of
// the next record, one sub-step per cursor tick, drawn over the saved pixels of
// the screen.
#include "player/playback_core.h"

namespace player {

void PlaybackCore::readCursorTarget() {
    const rec::CursorPosition c = reader_->readCursorPosition();
    cursorToX = c.x;
    cursorToY = c.y;
}

void PlaybackCore::onCursorTick() {
    if (closing_ || playing == 0) return;
    const int s = ++cursorStep;
    const int n = cursorStepCount;
    if (skipCounter != 0 || s >= n || !streamHeader.hasCursor()) return;
    // (-1000, -1000) is a position that does not exist.
    if ((cursorFromX == -1000 && cursorFromY == -1000) || (cursorToX == -1000 && cursorToY == -1000)) return;
    if (frameHasMark) {
        // The cursor holds still at a click for half the frame, then glides over
        // the sub-steps left.
        if (s > n / 2) {
            cursorStepCount = n - s;
            cursorStep = 0;
            frameHasMark = false;
        }
        return;
    }
    if (scaledView || !overlays_.cursor) return;
    const double fx = (cursorToX - cursorFromX) * static_cast<double>(s) / static_cast<double>(n) + cursorFromX;
    const double fy = (cursorToY - cursorFromY) * static_cast<double>(s) / static_cast<double>(n) + cursorFromY;
    // A sub-step that leaves the cursor on the same pixel shows nothing new.
    const Rect changed = composer_.moveCursor(cursorAt(fx, fy));
    if (!changed.empty()) show(changed);
}

}  // namespace player
