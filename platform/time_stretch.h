#pragma once
// Sound played faster or slower with its pitch kept: SoundTouch's time stretch
// (WSOLA) on interleaved float samples. Put samples in, take what is ready;
// at the end of the input, finish lets the rest out. One thread at a time.
#include <cstddef>
#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace recplatform {

class TimeStretch {
public:
    // `tempo`: 2 plays twice as fast, 0.5 half as fast.
    TimeStretch(int sampleRate, int channels, double tempo);
    ~TimeStretch();
    TimeStretch(const TimeStretch&) = delete;
    TimeStretch& operator=(const TimeStretch&) = delete;

    void put(const float* frames, std::size_t count);
    // Up to `most` frames of output into `out`; how many.
    std::size_t take(float* out, std::size_t most);
    std::size_t ready() const;
    // No more input: what it still holds comes out.
    void finish();

private:
    std::unique_ptr<soundtouch::SoundTouch> stretch_;
};

}  // namespace recplatform
