#pragma once
// A section's sound track as the export places it: the track unpacked from the
// recording and decoded to 16-bit samples (libsndfile reads every coding the
// player's sound device reads), converted to the export's rate and channels
// when they differ, and laid out on the section's timeline as the player's
// sound commands say: "play from X ms" at T ms plays the track from sample
// floor(X x rate / 1000) on from T (at the command's tempo, its pitch kept, as
// the player's sound device stretches it); "stop" and "close" fall silent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "platform/time_stretch.h"

namespace rectool {

struct PcmTrack {
    int rate = 0, channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::int64_t frames() const { return channels ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
};

// Decodes a WAV file in memory; empty with `error` set when it cannot be read.
std::optional<PcmTrack> decodeWav(rec::Bytes wav, std::string& error);

struct TrackFormat {
    int rate = 0, channels = 0;
};
// The rate and channels decodeWav gives a WAV file, told from its first bytes
// (its header); empty when they cannot be told or decodeWav refuses them.
std::optional<TrackFormat> wavFormat(rec::Bytes head);

// The track at `rate` and `channels` (libswresample), unchanged when it is so already.
PcmTrack convertTrack(PcmTrack track, int rate, int channels);

// Samples of one section, given out in time order.
class SoundTimeline {
public:
    // `track` may be empty (a section without sound: silence). `startSample` is
    // where the section begins in the whole output.
    SoundTimeline(PcmTrack track, int rate, int channels, std::int64_t startSample);

    // A sound command at `ms` of the section.
    void command(std::int64_t ms, const std::string& what, std::int64_t fromMs, double tempo = 1);

    // Appends the output's samples [written, untilSample) to `out`, as the
    // commands so far say.
    void render(std::int64_t untilSample, std::vector<std::int16_t>& out);
    std::int64_t written() const { return written_; }

private:
    struct Span {
        std::int64_t start;      // output sample where it starts
        std::int64_t trackFrom;  // track sample played there; -1: silence
        double tempo = 1;
    };
    // Output of span `index`, at another tempo than 1, from `written_` on.
    void stretched(std::size_t index, std::int64_t n, std::int16_t* out);
    PcmTrack track_;
    int rate_, channels_;
    std::int64_t start_;
    std::int64_t written_;
    std::vector<Span> spans_;
    // The span being stretched, and how far into the track it has read.
    std::size_t stretchedSpan_ = static_cast<std::size_t>(-1);
    std::unique_ptr<recplatform::TimeStretch> stretch_;
    std::int64_t stretchFed_ = 0;
    std::vector<float> floats_;
};

}  // namespace rectool
