#pragma once
// What the playback core reports: to the view it plays in, and to every other
// view that listens (the control window).
#include <cstdint>
#include <string>

#include "format/play_options.h"
#include "player/frame_composer.h"

namespace player {

// What every view of the core hears: the player window and the control window
// each listen for themselves and read the core's snapshot (state()) for the
// rest. Every call comes from the thread that drives the core.
class CoreListener {
public:
    virtual ~CoreListener() = default;

    // Pause, fast play, the rate or a check mark of the menu changed.
    virtual void transportChanged() {}
    // A frame step shows frame k: the readout, and where the track bar's thumb
    // stands (state().keyFrame).
    virtual void showPosition(std::int32_t k, const std::string& readout) { (void)k, (void)readout; }
    // A section started: its options, its key frames (state().keyFrameCount)
    // and the thumb's place are the core's to read.
    virtual void sectionStarted() {}
    // The rebuild's bar after `done` of `total` records.
    virtual void seekProgress(std::int32_t done, std::int32_t total) { (void)done, (void)total; }
    // "2/3节": the section counter of a multi-section player.
    virtual void sectionCounter(int current, int count) { (void)current, (void)count; }
};

// What the playback core reports to the one view it plays in, and the only way
// it reaches a screen: the window implements it with Qt Widgets, the virtual
// clock with a callback, tests with a recorder. Calls the core makes need not
// return at once: a message box runs other work of that thread meanwhile, and
// the core is built for that (a tick delivered then does nothing or counts as
// missed).
class PlayerView : public CoreListener {
public:
    // ---- pictures
    // The screen changed within `changed`: show it 1:1, or stretched over the
    // picture box in the stretched view.
    virtual void showPicture(const rec::Image& screen, const rec::Rect& changed, bool scaledView) = 0;

    // ---- messages and the end
    // A message box with the system's text; returns when it was seen.
    virtual void showMessage(const std::string& text) = 0;
    // The player is to close (the end of a recording that does not loop, a fault).
    virtual void requestClose() = 0;
    // Only when the core was told to stop at ends: the section's last frame was
    // shown and the clock stands still.
    virtual void sectionEnded() {}

    // ---- the player window
    // The first section's window options, applied once: colour, border, state,
    // position and the title. The menu's check marks are in the core's state.
    virtual void applyWindowOptions(const rec::PlayOptions& options) { (void)options; }
    // The section's picture size is known: lay the picture box out (and tell the
    // core whether the view is stretched).
    virtual void layoutPicture() {}
    virtual void centreOnDesktop() {}
    // Paused by a player without a popup menu: offer the control window to resume.
    virtual void offerControlWindow() {}

    // ---- the progress window while a section's sound track is unpacked
    // `section` is the 0-based section of a multi-section player, else -1.
    virtual void progressBegin(int maximum, int section) { (void)maximum, (void)section; }
    virtual void progressStep(int position) { (void)position; }
    virtual void progressEnd() {}
};

}  // namespace player
