#pragma once
// What the playback core reports, and the only way it reaches a screen: the
// window implements it with Qt Widgets, the virtual clock with a callback, tests
// with a recorder. Every call comes from the thread that drives the core (the
// user-interface thread). Calls the core makes need not return at once: a
// message box runs other work of that thread meanwhile, and the core is built
// for that (a tick delivered then does nothing or counts as missed).
#include <cstdint>
#include <string>

#include "play_options.h"
#include "player/frame_composer.h"

namespace player {

class PlayerView {
public:
    virtual ~PlayerView() = default;

    // ---- pictures
    // The screen changed within `changed`: show it 1:1, or stretched over the
    // picture box in the stretched view.
    virtual void showPicture(const rec::Image& screen, const Rect& changed, bool scaledView) = 0;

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
    // Pause, fast play or a check mark of the menu changed: menus and buttons
    // follow the core's state.
    virtual void transportChanged() {}

    // ---- the control window
    // A frame step shows frame k: the readout, the thumb following playback,
    // the position strip.
    virtual void showPosition(std::int32_t k, const std::string& readout) { (void)k, (void)readout; }
    // A section started: the control window's buttons, placement and the track
    // bar's range and thumb.
    virtual void sectionStarted(int thumbMaximum, int thumb) { (void)thumbMaximum, (void)thumb; }
    // A thumb position the program sets: it starts no jump.
    virtual void moveThumb(int position) { (void)position; }
    // The rebuild's bar on the strip after `done` of `total` records.
    virtual void seekProgress(std::int32_t done, std::int32_t total) { (void)done, (void)total; }
    // Paused by a player without a popup menu: offer the control window to resume.
    virtual void offerControlWindow() {}
    // "2/3节": the section counter of a multi-section player.
    virtual void sectionCounter(int current, int count) { (void)current, (void)count; }

    // ---- the progress window while a section's sound track is unpacked
    // `section` is the 0-based section of a multi-section player, else -1.
    virtual void progressBegin(int maximum, int section) { (void)maximum, (void)section; }
    virtual void progressStep(int position) { (void)position; }
    virtual void progressEnd() {}
};

}  // namespace player
