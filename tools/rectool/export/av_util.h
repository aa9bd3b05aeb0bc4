#pragma once
// Owners for FFmpeg's objects, and FFmpeg's error codes turned into EncodeError.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tools/rectool/export/encode_error.h"

namespace rectool::av {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const noexcept { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const noexcept { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const noexcept { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const noexcept { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const noexcept { swr_free(&s); }
};
struct AudioFifoFree {
    void operator()(AVAudioFifo* f) const noexcept { av_audio_fifo_free(f); }
};
struct BufferFree {
    void operator()(std::uint8_t* p) const noexcept { av_free(p); }
};
// Closes the file an output context opened, then frees the context.
struct OutputContextFree {
    void operator()(AVFormatContext* c) const noexcept {
        if (!(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
// Frees the context of an opened input.
struct InputContextFree {
    void operator()(AVFormatContext* c) const noexcept { avformat_close_input(&c); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFree>;
using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextFree>;
using BufferPtr = std::unique_ptr<std::uint8_t, BufferFree>;

// Options handed to an open call; whatever it didn't take is freed.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary() { av_dict_free(&dict_); }

    void set(const char* key, const std::string& value) { av_dict_set(&dict_, key, value.c_str(), 0); }
    AVDictionary** get() { return &dict_; }

private:
    AVDictionary* dict_ = nullptr;
};

// FFmpeg's text for an error code.
std::string errorText(int err);

// Throws EncodeError(kind, "what: FFmpeg's reason") when err < 0; returns err otherwise.
int check(int err, EncodeError::Kind kind, const std::string& what);

// The send and receive loop of FFmpeg's examples: hands `frame` (null: the
// end of the stream) to `encoder`, then each packet it gives back to `take`,
// in `packet`. Errors are EncodeError naming `what`.
void encode(AVCodecContext& encoder, const AVFrame* frame, AVPacket& packet, const std::string& what,
            const std::function<void(AVPacket&)>& take);

// Allocation that throws std::bad_alloc instead of returning null.
FramePtr allocFrame();
PacketPtr allocPacket();

}  // namespace rectool::av
