#include "tools/rectool/export/codec_setup.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <string>

namespace rectool {

namespace {

// Quality defaults, chosen for screen recordings: large flat areas and small
// text, which blurs and rings long before photos show any loss.
// x264: CRF 18 keeps one-pixel strokes of text sharp; unchanged screens cost
// next to nothing whatever the CRF.
constexpr int kH264Crf = 18;
// veryfast: at 1080p on two cores about 90 small changes (typing) or 40
// whole-screen changes (scrolling) a second; superfast and ultrafast are
// hardly faster on small changes and make files two to three times larger.
constexpr const char* kH264Preset = "veryfast";
// VP9 (0..63) in constant quality, tuned for screens: 30 keeps scrolled text
// closer to the original than x264's CRF 18, in a smaller file.
constexpr int kVp9Crf = 30;
// libvpx's fastest: realtime at cpu-used 8, about 60 small or 23 whole-screen
// changes a second at 1080p on two cores.
constexpr const char* kVp9Speed = "8";

const AVCodec* findEncoder(const char* name, const char* what) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        throw EncodeError(EncodeError::Kind::Codec,
                          std::string("this FFmpeg has no ") + what + " encoder (" + name + ")");
    return codec;
}

av::CodecContextPtr allocContext(const AVCodec* codec) {
    av::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) throw std::bad_alloc();
    return ctx;
}

void setOption(AVCodecContext& ctx, const char* key, const std::string& value) {
    av::check(av_opt_set(ctx.priv_data, key, value.c_str(), 0), EncodeError::Kind::Codec,
              std::string("the ") + ctx.codec->name + " encoder refuses " + key + "=" + value);
}

void open(AVCodecContext& ctx, bool globalHeader) {
    if (globalHeader) ctx.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av::check(avcodec_open2(&ctx, ctx.codec, nullptr), EncodeError::Kind::Codec,
              std::string("cannot open the ") + ctx.codec->name + " encoder");
}

// 4:2:0 video gets BT.709 in limited range, tagged so that players convert
// back with the same matrix.
void setYuv420(AVCodecContext& ctx) {
    ctx.pix_fmt = AV_PIX_FMT_YUV420P;
    ctx.colorspace = AVCOL_SPC_BT709;
    ctx.color_primaries = AVCOL_PRI_BT709;
    ctx.color_trc = AVCOL_TRC_BT709;
    ctx.color_range = AVCOL_RANGE_MPEG;
}

void setTiming(AVCodecContext& ctx, const EncodeSettings& s) {
    if (s.fps > 0) {
        ctx.time_base = AVRational{1, s.fps};
        ctx.framerate = AVRational{s.fps, 1};
    } else {
        ctx.time_base = AVRational{1, 1000};
    }
}

av::CodecContextPtr h264(const EncodeSettings& s) {
    auto ctx = allocContext(findEncoder("libx264", "H.264"));
    // x264 wants even sizes in 4:2:0: odd pictures are padded on the right and
    // bottom by repeating their edge (FrameConverter), so no content is lost.
    ctx->width = (s.width + 1) & ~1;
    ctx->height = (s.height + 1) & ~1;
    setYuv420(*ctx);
    setTiming(*ctx, s);
    ctx->thread_count = 0;  // x264 picks its own frame threads
    setOption(*ctx, "preset", s.preset.empty() ? kH264Preset : s.preset);
    setOption(*ctx, "crf", std::to_string(s.crf >= 0 ? s.crf : kH264Crf));
    // A key frame asked for is one a reader can start at.
    setOption(*ctx, "forced-idr", "1");
    // No B-frames: frames out of order would make MP4 take the last frame's
    // length from one in the middle (its last sample in decode order), so the
    // last picture would not last until the end. Screens gain little from them.
    ctx->max_b_frames = 0;
    return ctx;
}

av::CodecContextPtr vp9(const EncodeSettings& s) {
    auto ctx = allocContext(findEncoder("libvpx-vp9", "VP9"));
    // VP9 takes odd sizes as they are.
    ctx->width = s.width;
    ctx->height = s.height;
    setYuv420(*ctx);
    setTiming(*ctx, s);
    ctx->thread_count = 2;
    ctx->bit_rate = 0;  // with crf: constant quality
    setOption(*ctx, "crf", std::to_string(s.crf >= 0 ? s.crf : kVp9Crf));
    setOption(*ctx, "deadline", "realtime");
    setOption(*ctx, "cpu-used", s.preset.empty() ? kVp9Speed : s.preset);
    setOption(*ctx, "row-mt", "1");
    setOption(*ctx, "tile-columns", "1");
    setOption(*ctx, "lag-in-frames", "0");
    setOption(*ctx, "tune-content", "screen");
    return ctx;
}

av::CodecContextPtr ffv1(const EncodeSettings& s) {
    auto ctx = allocContext(findEncoder("ffv1", "FFV1"));
    ctx->width = s.width;
    ctx->height = s.height;
    // The pictures' own layout (0xAARRGGBB words, alpha dropped): no conversion.
    ctx->pix_fmt = AV_PIX_FMT_0RGB32;
    setTiming(*ctx, s);
    ctx->thread_count = 2;
    ctx->level = 3;  // slices, so both threads work
    ctx->slices = 4;
    setOption(*ctx, "slicecrc", "1");
    setOption(*ctx, "coder", "range_def");  // far smaller than Golomb on flat screens
    return ctx;
}

av::CodecContextPtr gif(const EncodeSettings& s) {
    auto ctx = allocContext(findEncoder("gif", "GIF"));
    ctx->width = s.width;
    ctx->height = s.height;
    ctx->pix_fmt = AV_PIX_FMT_PAL8;
    ctx->time_base = AVRational{1, 100};  // GIF delays are in hundredths of a second
    return ctx;
}

bool supportsRate(const AVCodec& codec, int rate) {
    if (!codec.supported_samplerates) return true;
    for (const int* r = codec.supported_samplerates; *r; ++r)
        if (*r == rate) return true;
    return false;
}

bool supportsFormat(const AVCodec& codec, AVSampleFormat format) {
    for (const AVSampleFormat* f = codec.sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == format) return true;
    return false;
}

}  // namespace

const char* formatName(const EncodeSettings& s) {
    switch (s.container) {
    case Container::Mp4: return "mp4";
    case Container::WebM: return "webm";
    case Container::Mkv: return "matroska";
    case Container::Gif: return "gif";
    }
    return "matroska";
}

av::CodecContextPtr openVideoEncoder(const EncodeSettings& s, bool globalHeader) {
    av::CodecContextPtr ctx;
    switch (s.container) {
    case Container::Mp4: ctx = h264(s); break;
    case Container::WebM: ctx = vp9(s); break;
    case Container::Mkv: ctx = s.lossless ? ffv1(s) : h264(s); break;
    case Container::Gif: ctx = gif(s); break;
    }
    open(*ctx, globalHeader);
    return ctx;
}

av::CodecContextPtr openAudioEncoder(const EncodeSettings& s, bool globalHeader) {
    const AVCodec* codec = nullptr;
    switch (s.container) {
    case Container::Mp4: codec = findEncoder("aac", "AAC"); break;
    case Container::WebM: codec = findEncoder("libopus", "Opus"); break;
    case Container::Mkv: codec = findEncoder("flac", "FLAC"); break;
    case Container::Gif: return nullptr;
    }
    auto ctx = allocContext(codec);
    // The input's rate and 16-bit samples when the codec takes them (FLAC
    // always; Opus only at 48 kHz), else what it needs, through libswresample.
    ctx->sample_rate = supportsRate(*codec, s.sampleRate) ? s.sampleRate : 48000;
    ctx->sample_fmt = supportsFormat(*codec, AV_SAMPLE_FMT_S16) ? AV_SAMPLE_FMT_S16 : codec->sample_fmts[0];
    av_channel_layout_default(&ctx->ch_layout, s.channels);
    ctx->time_base = AVRational{1, ctx->sample_rate};
    if (s.container != Container::Mkv) ctx->bit_rate = 64000 * std::min(s.channels, 2);
    open(*ctx, globalHeader);
    return ctx;
}

}  // namespace rectool
