#pragma once
// The video stream of an MP4, WebM or MKV: pictures into frames, frames through
// the encoder into the muxer. Times are in the encoder's time base (its units).
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "format/image.h"
#include "format/rect.h"
#include "tools/rectool/export/av_util.h"
#include "tools/rectool/export/frame_converter.h"
#include "tools/rectool/export/muxer.h"

namespace rectool {

class VideoStream {
public:
    // repeatFrames: constant frame rate, one frame per unit; else one frame per
    // picture, lasting until the next.
    VideoStream(av::CodecContextPtr encoder, Muxer& muxer, int pictureWidth, int pictureHeight, bool repeatFrames);

    // The picture shown from `start` on; one with the same start as the
    // previous replaces it. Starts never decrease. `changed`: where it differs
    // from the picture before (null: anywhere). `keyFrame`: it starts with a
    // key frame (a section's start); key frames come at least every 2 s anyway.
    void show(const rec::Image& picture, std::int64_t start, const std::vector<rec::Rect>* changed = nullptr,
              bool keyFrame = false);
    // The same for a frame already in the encoder's format, asked of `frame`
    // once the one before has gone to the encoder (so it may be the same
    // frame, changed). It stays unchanged until the next show or end.
    void show(std::int64_t start, bool keyFrame, const std::function<AVFrame&()>& frame);

    static constexpr std::int64_t kKeyFrameGapMs = 2000;
    // The last picture lasts until `end`; flushes the encoder.
    void end(std::int64_t end);

private:
    // Encodes the pending frame for [pendingStart_, until).
    void encodePending(std::int64_t until);
    void send(AVFrame* frame);

    av::CodecContextPtr encoder_;
    Muxer& muxer_;
    const AVStream* stream_;
    FrameConverter converter_;
    bool repeatFrames_;
    std::int64_t keyGap_;       // kKeyFrameGapMs in the encoder's units
    std::int64_t lastKey_ = 0;  // the last frame made a key frame
    bool pendingKey_ = false;
    av::PacketPtr packet_ = av::allocPacket();
    AVFrame* pending_ = nullptr;
    std::int64_t pendingStart_ = 0;
    bool encodedAny_ = false;
    // Each frame's duration by its pts, for the packets: the muxer needs the
    // last one's, and encoders don't carry it through.
    std::map<std::int64_t, std::int64_t> durations_;
};

}  // namespace rectool
