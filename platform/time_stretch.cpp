/*
 * Passes float frames through one SoundTouch object, set up once at construction.
 */
#include "platform/time_stretch.h"

#include <SoundTouch.h>

namespace recplatform {

TimeStretch::TimeStretch(int sampleRate, int channels, double tempo)
    : stretch_(std::make_unique<soundtouch::SoundTouch>()) {
    stretch_->setSampleRate(static_cast<unsigned>(sampleRate));
    stretch_->setChannels(static_cast<unsigned>(channels));
    stretch_->setTempo(tempo);
}

// Defined here because unique_ptr's deleter needs the complete SoundTouch type.
TimeStretch::~TimeStretch() = default;

void TimeStretch::put(const float* frames, std::size_t count) {
    // SoundTouch counts per channel: 100 stereo frames read 200 floats.
    stretch_->putSamples(frames, static_cast<unsigned>(count));
}

std::size_t TimeStretch::take(float* out, std::size_t most) {
    return stretch_->receiveSamples(out, static_cast<unsigned>(most));
}

std::size_t TimeStretch::ready() const {
    return stretch_->numSamples();
}

void TimeStretch::finish() {
    // The flushed tail stays queued until take collects it.
    stretch_->flush();
}

}  // namespace recplatform
