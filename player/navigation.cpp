// Navigation: every way to another place in the recording, with the one rule
// about playing that the windows and the page share. The place is shown through
// the ordinary frame step (a rebuild from the seek cache first when needed).
#include <optional>

#include "player/playback_core.h"

namespace player {

bool PlaybackCore::pauseForNavigation(Navigation how) {
    // The format's own fast play cannot pause: it goes on from the new place.
    if (paused_ || fastPlay_ || playing_ != 1) return false;
    setPaused(true);
    return how == Navigation::KeepPlaying;
}

void PlaybackCore::resumeAfterNavigation(bool resume) {
    if (resume && paused_ && !closing_) setPaused(false);
}

void PlaybackCore::goToFrame(std::int32_t t, Navigation how) {
    if (!reader_ || closing_ || t < 0 || t >= totalFrames_) return;
    const bool resume = pauseForNavigation(how);
    showFrameAt(t);
    resumeAfterNavigation(resume);
}

void PlaybackCore::step(int direction, Navigation how) {
    if (!reader_ || closing_) return;
    const bool resume = pauseForNavigation(how);
    if (direction > 0) {
        // The end of the recording, or of the play range, is never reached this way.
        if (nextFrame_ < timeline_.endFrame(currentSection_)) onFrameTick();
    } else if (nextFrame_ - 2 >= 0) {
        showFrameAt(nextFrame_ - 2);
    }
    resumeAfterNavigation(resume);
}

void PlaybackCore::goToMark(int direction, Navigation how) {
    if (!reader_ || closing_) return;
    const std::int32_t shown = nextFrame_ - 1;
    const std::int32_t first = timeline_.firstFrame(currentSection_), end = timeline_.endFrame(currentSection_);
    std::optional<std::int32_t> target;
    for (std::int32_t f : markFrames()) {
        if (f < first || f >= end) continue;
        if (direction > 0 && f > shown) {
            target = f;
            break;
        }
        if (direction < 0 && f < shown) target = f;
    }
    if (target) goToFrame(*target, how);
}

void PlaybackCore::goToSection(int section, Navigation how) {
    if (section < 0 || section >= recording_->sectionCount() || closing_) return;
    switchSection(section);
    // A section opens playing at its first frame.
    if (how == Navigation::PauseFirst) pauseForNavigation(how);
}

void PlaybackCore::stepSection(int direction, Navigation how) {
    goToSection(currentSection_ + direction, how);
}

void PlaybackCore::goTo(int section, std::int32_t frame, Navigation how) {
    if (section != currentSection_) {
        // Paused stays paused in the other section too.
        const Navigation there = paused_ || how == Navigation::PauseFirst ? Navigation::PauseFirst : how;
        goToSection(section, there);
        if (section != currentSection_) return;
    }
    goToFrame(frame, how);
}

}  // namespace player
