#include "tools/rectool/export/video_stream.h"

#include <algorithm>

namespace rectool {

VideoStream::VideoStream(av::CodecContextPtr encoder, Muxer& muxer, int pictureWidth, int pictureHeight,
                         bool repeatFrames)
    : encoder_(std::move(encoder)),
      muxer_(muxer),
      stream_(muxer.addStream(*encoder_)),
      converter_(*encoder_, pictureWidth, pictureHeight),
      repeatFrames_(repeatFrames),
      keyGap_(std::max<std::int64_t>(av_rescale_q(kKeyFrameGapMs, AVRational{1, 1000}, encoder_->time_base), 1)) {}

void VideoStream::show(const rec::Image& picture, std::int64_t start, const std::vector<rec::Rect>* changed,
                       bool keyFrame) {
    show(start, keyFrame, [&]() -> AVFrame& { return converter_.convert(picture, changed); });
}

void VideoStream::show(std::int64_t start, bool keyFrame, const std::function<AVFrame&()>& frame) {
    // The converter keeps one frame: the pending one goes to the encoder first.
    if (pending_ && start > pendingStart_) encodePending(start);
    pending_ = &frame();
    pendingKey_ = keyFrame || (start == pendingStart_ && pendingKey_);
    pendingStart_ = start;
}

void VideoStream::end(std::int64_t end) {
    // A picture at or after the end shows only when it is the only one.
    if (pending_ && (pendingStart_ < end || !encodedAny_)) encodePending(std::max(end, pendingStart_ + 1));
    pending_ = nullptr;
    send(nullptr);
}

void VideoStream::encodePending(std::int64_t until) {
    encodedAny_ = true;
    // One frame per unit at a constant rate; else one per picture, repeated
    // where it holds longer than the key-frame gap, so that a key frame comes
    // at least that often (seeking in a quiet recording stays fine).
    for (std::int64_t pts = pendingStart_; pts < until;) {
        bool key = pts == 0 || pendingKey_ || pts - lastKey_ >= keyGap_;
        std::int64_t next = repeatFrames_ ? pts + 1 : until;
        if (!repeatFrames_) {
            // The next picture would come too late to be the next key frame:
            // this one is; held longer than the gap, it is shown again.
            if (until - lastKey_ > keyGap_) key = true;
            next = std::min(until, pts + keyGap_);
        }
        pending_->pts = pts;
        pending_->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        durations_[pts] = next - pts;
        send(pending_);
        if (key) lastKey_ = pts;
        pendingKey_ = false;
        pts = next;
    }
}

void VideoStream::send(AVFrame* frame) {
    const std::string what = std::string("the ") + encoder_->codec->name + " encoder failed";
    av::encode(*encoder_, frame, *packet_, what, [this](AVPacket& packet) {
        if (const auto it = durations_.find(packet.pts); it != durations_.end()) {
            packet.duration = it->second;
            durations_.erase(it);
        }
        muxer_.write(packet, encoder_->time_base, *stream_);
    });
}

}  // namespace rectool
