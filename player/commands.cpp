// The commands of the popup menu and the control window's transport buttons.
#include <algorithm>

#include "player/playback_core.h"

namespace player {

void PlaybackCore::toggleShowTime() {
    menu_.showTime = !menu_.showTime;
    view_.transportChanged();
}

void PlaybackCore::toggleFullScreen() {
    menu_.fullScreen = !menu_.fullScreen;
    view_.transportChanged();
}

void PlaybackCore::toggleAutoScale() {
    menu_.autoScale = !menu_.autoScale;
    // Off, the picture shows 1:1 at once; on, the window decides from its size.
    if (!menu_.autoScale) scaledView_ = false;
    view_.transportChanged();
}

// Loop and exit at end set each other to the opposite state; only the loop
// item decides what happens at the end.
void PlaybackCore::setLoop(bool loop) {
    menu_.loop = loop;
    menu_.exitAtEnd = !loop;
    view_.transportChanged();
}

void PlaybackCore::toggleLoop() {
    setLoop(!menu_.loop);
}
void PlaybackCore::toggleExitAtEnd() {
    setLoop(menu_.exitAtEnd);
}

void PlaybackCore::restart() {
    // The thumb goes to 0 first, so that the step's readout follows from there.
    view_.moveThumb(0);
    jumpToKeyFrame(0);
}

void PlaybackCore::togglePause() {
    if (fastPlay_ || nextFrame_ > totalFrames_) return;
    if (playing_ == 1) {
        playing_ = 0;
        paused_ = true;
        view_.transportChanged();
        if (hasAudio_) audio_.stopAudio();
        // A player without a popup menu offers the control window to resume.
        if (!options_.popupMenu && options_.controlWindow) view_.offerControlWindow();
    } else {
        if (hasAudio_) audio_.playAudioFrom(streamHeader_.frameInterval, nextFrame_);
        paused_ = false;
        view_.transportChanged();
        playing_ = 1;
    }
}

void PlaybackCore::toggleFastPlay() {
    const std::int32_t interval = streamHeader_.frameInterval;
    const bool start = !fastPlay_;
    clock_.killTimer(frameTimerId_);
    frameTimerId_ = createFrameTimer(start ? std::max(interval / 5, 1) : interval);
    if (start) {
        if (hasAudio_) audio_.stopAudio();
        fastPlay_ = true;
    } else {
        if (hasAudio_) audio_.resyncAudio(interval, nextFrame_);
        fastPlay_ = false;
    }
    view_.transportChanged();
}

}  // namespace player
