/*
 * Writes GIF frames two steps late, because a delay is known only from what follows. A shown
 * picture stays pending until the next start proves it long enough; its packet is then held until
 * the next packet fixes its duration. Construct the writer before the muxer's header is written,
 * then set the palette, show pictures in order of start, and end once.
 */
#include "tools/rectool/export/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace rectool {

namespace {

constexpr std::int64_t kMinDelay = 2;
const char* kFailed = "the GIF encoder failed";

}  // namespace

GifWriter::GifWriter(av::CodecContextPtr encoder, Muxer& muxer)
    : encoder_(std::move(encoder)), muxer_(muxer), stream_(muxer.addStream(*encoder_)) {
    for (auto& frame : frames_) {
        frame = av::allocFrame();
        frame->format = AV_PIX_FMT_PAL8;
        frame->width = encoder_->width;
        frame->height = encoder_->height;
        av::check(av_frame_get_buffer(frame.get(), 0), EncodeError::Kind::Codec, "cannot make a GIF frame");
    }
}

void GifWriter::show(const rec::Image& picture, std::int64_t start) {
    // When a picture comes too soon, pendingStart_ stays: with starts 0, 1 and 5, the second
    // picture replaces the first and is encoded at 0.
    if (!pending_) {
        pendingStart_ = start;
    } else if (start - pendingStart_ >= kMinDelay) {
        encodePending();
        pendingStart_ = start;
    }
    pending_ = &convert(picture);
}

void GifWriter::end(std::int64_t end) {
    // With no packet held, even a too short picture is encoded, or the GIF would have no frame at
    // all.
    if (pending_ && (end - pendingStart_ >= kMinDelay || !holding_)) {
        encodePending();
        held_->duration = std::max<std::int64_t>(end - pendingStart_, 1);
    } else if (holding_) {
        // The last picture would be too short to show: the one before lasts instead.
        held_->duration = end - held_->pts;
    }
    pending_ = nullptr;
    if (!holding_) return;
    // The muxer takes each delay from the next frame's start, and the last
    // one from this option (this FFmpeg ignores the packet's duration there).
    muxer_.setFormatOption("final_delay", held_->duration);
    writeHeld();
}

AVFrame& GifWriter::convert(const rec::Image& picture) {
    if (!palette_) throw std::logic_error("GIF frames need the palette first");
    if (picture.width != encoder_->width || picture.height != encoder_->height)
        throw std::invalid_argument("picture size differs from the video's");
    AVFrame& frame = *frames_[next_];
    next_ ^= 1;
    // A replaced picture makes the turns come round early to a frame the encoder may still hold;
    // it then gets a buffer of its own.
    av::check(av_frame_make_writable(&frame), EncodeError::Kind::Codec, "cannot make a GIF frame");
    palette_->map(picture, frame.data[0], frame.linesize[0]);
    std::memcpy(frame.data[1], palette_->entries().data(), AVPALETTE_SIZE);
    return frame;
}

void GifWriter::encodePending() {
    pending_->pts = pendingStart_;
    const AVFrame* frame = std::exchange(pending_, nullptr);
    av::encode(*encoder_, frame, *packet_, kFailed, [this](AVPacket& packet) {
        if (holding_) {
            // Starts 10 and 14 give the held frame a duration of 4.
            held_->duration = packet.pts - held_->pts;
            writeHeld();
        }
        av_packet_move_ref(held_.get(), &packet);
        holding_ = true;
    });
}

void GifWriter::writeHeld() {
    muxer_.write(*held_, encoder_->time_base, *stream_);
    holding_ = false;
}

}  // namespace rectool
