#pragma once
// The audio operations of the player on the "waveaudio" device: the pictures are
// the master, the sound is started at the position of a frame and then runs by
// itself; every jump, stop and restart of the frames stops it and plays it again
// from the position of the next frame. Frame n belongs to frameInterval x n ms.
// Nothing is read back from the device.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/wave_device.h"

namespace player {

using WaveDeviceFactory = std::function<std::unique_ptr<recplatform::WaveDevice>()>;

class PlayerAudio {
public:
    explicit PlayerAudio(WaveDeviceFactory makeDevice);

    // Opens the track; 0 or the device's error.
    int openAudio(const std::string& path);
    // The tempo of every play from now on (the playback rate).
    void setTempo(double tempo) { tempo_ = tempo; }
    // Plays from `fromMs` in the background; 0 or the device's error.
    int startAudio(std::int64_t fromMs);
    void stopAudio();
    void playAudioFrom(std::int32_t frameInterval, std::int32_t nextFrame);
    // Stop, then play from the position of nextFrame.
    void resyncAudio(std::int32_t frameInterval, std::int32_t nextFrame);
    // `wait`: the close waits until the device has let go of the file; at a
    // section switch the player closes without waiting. Either way the track may
    // be overwritten once this returns.
    void closeAudio(bool wait);

    // The position that belongs to frame n, in milliseconds.
    static std::int64_t framePosition(std::int32_t frameInterval, std::int32_t frame);

private:
    WaveDeviceFactory makeDevice_;
    std::unique_ptr<recplatform::WaveDevice> device_;
    double tempo_ = 1;
};

}  // namespace player
