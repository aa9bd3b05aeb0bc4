#include "video_stream.h"

#include <algorithm>

namespace rectool {

VideoStream::VideoStream(av::CodecContextPtr encoder, Muxer& muxer, int pictureWidth, int pictureHeight,
                         bool repeatFrames)
    : encoder_(std::move(encoder)),
      muxer_(muxer),
      stream_(muxer.addStream(*encoder_)),
      converter_(*encoder_, pictureWidth, pictureHeight),
      repeatFrames_(repeatFrames) {}

void VideoStream::show(const rec::Image& picture, std::int64_t start, const PictureArea* changed) {
    if (pending_ && start > pendingStart_) emit(start);
    pending_ = &converter_.convert(picture, changed);
    pendingStart_ = start;
}

void VideoStream::end(std::int64_t end) {
    // A picture at or after the end shows only when it is the only one.
    if (pending_ && (pendingStart_ < end || !emitted_)) emit(std::max(end, pendingStart_ + 1));
    pending_ = nullptr;
    send(nullptr);
}

void VideoStream::emit(std::int64_t until) {
    emitted_ = true;
    if (repeatFrames_) {
        for (std::int64_t pts = pendingStart_; pts < until; ++pts) {
            pending_->pts = pts;
            durations_[pts] = 1;
            send(pending_);
        }
    } else {
        pending_->pts = pendingStart_;
        durations_[pendingStart_] = until - pendingStart_;
        send(pending_);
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
