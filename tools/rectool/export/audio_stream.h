#pragma once
// The sound stream: interleaved 16-bit samples from ms 0 on, converted when the
// encoder wants another rate or sample format, cut at the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/rectool/export/av_util.h"
#include "tools/rectool/export/muxer.h"

namespace rectool {

class AudioStream {
public:
    // shiftByPadding: packets are written later by the encoder's priming
    // (initial padding), for containers whose readers subtract it from every
    // timestamp (Matroska's CodecDelay) but whose muxer doesn't add it here.
    AudioStream(av::CodecContextPtr encoder, Muxer& muxer, int inputRate, int channels, bool shiftByPadding);

    // Appends samples. They wait until release() or end() passes their time,
    // so that end() can still cut them.
    void add(const std::int16_t* interleaved, std::size_t frames);
    // Encodes the waiting samples that lie before `ms`.
    void release(std::int64_t ms);
    // Encodes the samples before `ms`, drops the rest, flushes the encoder.
    void end(std::int64_t ms);

private:
    void convert(const std::int16_t* samples, int frames);
    // Encodes whole frames from the queue; with `last`, also what is left.
    void encodeQueued(bool last);
    void send(AVFrame* frame);

    av::CodecContextPtr encoder_;
    Muxer& muxer_;
    const AVStream* stream_;
    int inputRate_;
    int channels_;
    int frameSize_;
    std::int64_t shift_;
    // Where the sound ends, in the encoder's units: the last packets' lengths
    // are cut there, so that a shifted stream (Opus's pre-skip) does not make
    // the file look longer than its pictures.
    std::int64_t endPts_ = INT64_MAX;
    av::SwrPtr resampler_;    // null: the encoder takes the input as it is
    av::AudioFifoPtr queue_;  // converted samples not yet in a frame
    av::FramePtr frame_ = av::allocFrame();
    av::PacketPtr packet_ = av::allocPacket();
    std::vector<std::int16_t> waiting_;         // input not yet converted
    std::size_t waitingStart_ = 0;              // samples of waiting_ already converted
    std::int64_t converted_ = 0;                // input frames converted so far
    std::int64_t encoded_ = 0;                  // output frames sent to the encoder
    av::BufferPtr scratch_;                     // converter output
    std::vector<std::uint8_t*> scratchPlanes_;  // into scratch_
    int scratchFrames_ = 0;
};

}  // namespace rectool
