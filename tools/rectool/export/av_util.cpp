/*
 * Turns FFmpeg's negative return codes and null allocations into exceptions, so callers go on only
 * with usable results.
 */
#include "tools/rectool/export/av_util.h"

#include <new>

namespace rectool::av {

std::string errorText(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(err, text, sizeof text) < 0) return "error " + std::to_string(err);
    return text;
}

int check(int err, EncodeError::Kind kind, const std::string& what) {
    if (err < 0) throw EncodeError(kind, what + ": " + errorText(err));
    return err;
}

void encode(AVCodecContext& encoder, const AVFrame* frame, AVPacket& packet, const std::string& what,
            const std::function<void(AVPacket&)>& take) {
    check(avcodec_send_frame(&encoder, frame), EncodeError::Kind::Codec, what);
    for (;;) {
        const int err = avcodec_receive_packet(&encoder, &packet);
        // Both codes end the loop normally, so they are tested before check() would throw: EAGAIN
        // means the encoder needs another frame first, EOF that it is drained after the null
        // frame. Emptying it on each call leaves it ready for the next frame.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
        check(err, EncodeError::Kind::Codec, what);
        take(packet);
    }
}

FramePtr allocFrame() {
    FramePtr f(av_frame_alloc());
    if (!f) throw std::bad_alloc();
    return f;
}

PacketPtr allocPacket() {
    PacketPtr p(av_packet_alloc());
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace rectool::av
