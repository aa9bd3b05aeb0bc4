// The commands of the popup menu and the control window's transport buttons.
#include <algorithm>

#include "player/playback_core.h"

namespace player {

void PlaybackCore::toggleShowTime() {
    menu.showTime = !menu.showTime;
    playSettings.showTime = menu.showTime ? 1 : 0;
    view_.transportChanged();
}

// Loop and exit at end set each other to the opposite state; only the loop
// item decides what happens at the end.
void PlaybackCore::setLoop(bool loop) {
    menu.loop = loop;
    menu.exitAtEnd = !loop;
    playSettings.loopPlay = loop ? 1 : 0;
    playSettings.exitAtEnd = loop ? 0 : 1;
    view_.transportChanged();
}

void PlaybackCore::toggleLoop() {
    setLoop(!menu.loop);
}
void PlaybackCore::toggleExitAtEnd() {
    setLoop(menu.exitAtEnd);
}

void PlaybackCore::restart() {
    // The thumb goes to 0 first, so that the step's readout follows from there.
    view_.moveThumb(0);
    jumpToKeyFrame(0);
}

void PlaybackCore::togglePause() {
    if (!pauseEnabled() || nextFrame > totalFrames) return;
    if (playing == 1) {
        playing = 0;
        paused_ = true;
        view_.transportChanged();
        if (hasAudio) audio.stopAudio();
        // A player without a popup menu offers the control window to resume.
        if (playSettings.popupMenuEnabled == 0 && playSettings.controlWindowEnabled == 1) view_.offerControlWindow();
    } else {
        if (hasAudio) audio.playAudioFrom(streamHeader.frameInterval, nextFrame);
        paused_ = false;
        view_.transportChanged();
        playing = 1;
    }
}

void PlaybackCore::toggleFastPlay() {
    const std::int32_t interval = streamHeader.frameInterval;
    const bool start = !fastPlay;
    clock_.killTimer(frameTimerId);
    frameTimerId = createFrameTimer(start ? std::max(interval / 5, 1) : interval);
    if (start) {
        if (hasAudio) audio.stopAudio();
        fastPlay = true;
    } else {
        if (hasAudio) audio.resyncAudio(interval, nextFrame);
        fastPlay = false;
    }
    view_.transportChanged();
}

}  // namespace player
