#pragma once
// The "waveaudio" sound device the player drives: open a WAV file by its path,
// play it in the background from a position in milliseconds, stop, close.
// Results are error codes (0 success), there are no notifications and nothing
// is read back. Every call comes from one thread, the user-interface thread;
// sound plays on a thread of the backend.
#include <cstdint>
#include <memory>
#include <string>

namespace recplatform {

class WaveDevice {
public:
    virtual ~WaveDevice() = default;  // closes the device

    // Opens the WAV file at `path` (any coding the backend reads), stopped; a
    // device that is open is closed first. Non-zero when the file cannot be
    // read or no output device is available, and the device is then closed.
    // Opening reads the file's header only, so it takes as long for an hour's
    // track as for a second's.
    virtual int open(const std::string& path) = 0;

    // Plays from `fromMs` milliseconds (sample floor(fromMs x rate / 1000)) and
    // returns at once, `tempo` times as fast as recorded with the pitch kept
    // (1: as recorded; the first sample heard is the one at `fromMs` either
    // way). A position at or past the end, or a negative one, plays nothing and
    // still succeeds. When the track ends the device stops by itself and stays
    // open. Non-zero when the device is not open.
    virtual int play(std::int64_t fromMs, double tempo) = 0;

    // Stops playing; when it returns no more of the track is handed to the
    // output (what the output already holds, some tens of ms, still sounds).
    // Non-zero when the device is not open.
    virtual int stop() = 0;

    // Stops and closes the device. With or without `wait` (the player closes
    // both ways), playback has ended and the backend has let go of the file when
    // close returns, so the file may be overwritten then. Closing never waits for
    // the track to play out. Non-zero when the device is not open.
    virtual int close(bool wait) = 0;

    virtual bool isOpen() const = 0;
};

// The real device: libsndfile reads the file, SDL2 plays it. Each open device
// holds a reference on SDL's audio subsystem; the last close lets it go.
std::unique_ptr<WaveDevice> makeSdlWaveDevice();

}  // namespace recplatform
