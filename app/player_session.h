#pragma once
// The player window and its control window on one player file, for the
// program's life. A player file dropped onto the window closes the pair as the
// exit command does (timers, sound), and once the event loop has been left and
// the pair is gone (its temporary track with it) a new pair plays that file:
// the two never play at once, and nothing of the old one runs under the new.
#include <QString>
#include <memory>

#include "app/play_form.h"

namespace app {

class PlayerSession {
public:
    // `options` serve every window; the option text only the first file.
    explicit PlayerSession(PlayerOptions options);
    ~PlayerSession();

    // Plays `recording` in a new pair and shows it.
    void open(RecordingPtr recording);

    // Runs the event loop until the window closes for good, replacing the pair
    // on every drop; returns the loop's status.
    int exec();

    // Replaces the closed pair with one on the file dropped onto it; false
    // when none waits (the window was closed for good).
    bool openDropped();

    // Closes the window for good: a file that was just dropped is not played,
    // and nothing opens after this.
    void close();

    TPlayForm* player() const { return player_.get(); }
    control::TControlForm* control() const { return control_.get(); }

private:
    PlayerOptions options_;
    std::unique_ptr<TPlayForm> player_;
    std::unique_ptr<control::TControlForm> control_;  // after the player: it goes first
    RecordingPtr dropped_;
    bool closed_ = false;
};

}  // namespace app
