#pragma once
// Where the audio codings put their bytes: the sink, plus the progress callbacks
// in the order the player calls them. Internal to the audio unpacking.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "format/audio_sink.h"
#include "format/audio_unpack.h"
#include "format/byte_reader.h"

namespace rec::detail {

// Thrown when the sink refuses bytes; unpackAudio turns it into its result.
struct AudioWriteFailed {
    std::size_t size;
};

class AudioOutput {
public:
    AudioOutput(AudioSink& sink, const AudioProgress* progress) : sink_(sink), progress_(progress) {}

    void begin(std::int64_t maximum) {
        if (progress_ && progress_->begin) progress_->begin(static_cast<int>(maximum < INT_MAX ? maximum : INT_MAX));
    }
    void step(int position) {
        if (progress_ && progress_->step) progress_->step(position);
    }
    void write(const std::uint8_t* p, std::size_t n) {
        if (n > 0 && !sink_.write(Bytes(p, n))) throw AudioWriteFailed{n};
    }

private:
    AudioSink& sink_;
    const AudioProgress* progress_;
};

}  // namespace rec::detail
