#include "app/player_session.h"

#include <QApplication>
#include <utility>

#include "control/control_form.h"

namespace app {

PlayerSession::PlayerSession(PlayerOptions options) : options_(std::move(options)) {
    options_.playDropped = [this](RecordingPtr recording) {
        dropped_ = std::move(recording);
        player_->close();
    };
}

PlayerSession::~PlayerSession() = default;

void PlayerSession::open(RecordingPtr recording) {
    if (closed_) return;
    player_ = std::make_unique<TPlayForm>(std::move(recording), options_);
    control_ = std::make_unique<control::TControlForm>(player_->core());
    player_->attachControlForm(control_.get());
    player_->show();
}

int PlayerSession::exec() {
    int status = 0;
    do {
        // A window closed while it opened has no loop to leave.
        if (player_ && !player_->isClosing()) status = QApplication::exec();
    } while (openDropped());
    return status;
}

bool PlayerSession::openDropped() {
    if (!dropped_ || !player_ || !player_->isClosing()) return false;
    RecordingPtr recording = std::exchange(dropped_, nullptr);
    options_.commandLine.clear();  // the option text was the first file's
    // Gone as at the program's end before anything of the new file opens.
    control_.reset();
    player_.reset();
    open(std::move(recording));
    return true;
}

void PlayerSession::close() {
    closed_ = true;
    dropped_.reset();
    if (player_) player_->close();
}

}  // namespace app
