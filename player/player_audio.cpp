/*
 * Forwards sound commands to a device made at the first open; until one exists, opening and
 * starting return 1 and the other calls do nothing.
 */
#include "player/player_audio.h"

namespace player {

PlayerAudio::PlayerAudio(WaveDeviceFactory makeDevice) : makeDevice_(std::move(makeDevice)) {}

int PlayerAudio::openAudio(const std::string& path) {
    // Later sections reuse the device; a factory that returned null is asked again at the next
    // open.
    if (!device_ && makeDevice_) device_ = makeDevice_();
    return device_ ? device_->open(path) : 1;
}

int PlayerAudio::startAudio(std::int64_t fromMs) {
    return device_ ? device_->play(fromMs, tempo_) : 1;
}

void PlayerAudio::stopAudio() {
    if (device_) device_->stop();
}

void PlayerAudio::playAudioFrom(std::int32_t frameInterval, std::int32_t nextFrame) {
    if (device_) device_->play(framePosition(frameInterval, nextFrame), tempo_);
}

void PlayerAudio::resyncAudio(std::int32_t frameInterval, std::int32_t nextFrame) {
    stopAudio();
    playAudioFrom(frameInterval, nextFrame);
}

void PlayerAudio::closeAudio(bool wait) {
    if (device_) device_->close(wait);
}

// At 100 ms per frame, frame 30,000,000 starts at 3,000,000,000 ms, beyond the 32-bit maximum of
// 2,147,483,647.
std::int64_t PlayerAudio::framePosition(std::int32_t frameInterval, std::int32_t frame) {
    // In 64 bits, so that a long recording's position does not wrap.
    return static_cast<std::int64_t>(frameInterval) * frame;
}

}  // namespace player
