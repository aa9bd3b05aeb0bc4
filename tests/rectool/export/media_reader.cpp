/*
 * Opens a media file by path and turns it into plain values a test can compare: stream parameters,
 * packet times and durations, pictures, samples. Each public function opens the path afresh
 * through open(), so calls share no state and may come in any order. Decoded frames flow from
 * decodeAll() into a callback: forEachVideoFrame() adds the time in ms, decodeVideo() builds on
 * that to make RGB pictures, and decodeAudio() converts samples straight from decodeAll(). Library
 * errors that pass through ok() surface as std::runtime_error.
 */
#include "tests/rectool/export/media_reader.h"

#include <stdexcept>

#include "tools/rectool/export/av_util.h"

namespace exporttest {

namespace av = rectool::av;

namespace {

// Only negative values are errors in libav; zero and above can be results, such as the stream
// index checked in decodeAll().
void ok(int err, const char* what) {
    if (err < 0) throw std::runtime_error(std::string(what) + ": " + av::errorText(err));
}

av::InputContextPtr open(const std::string& path) {
    AVFormatContext* ctx = nullptr;
    ok(avformat_open_input(&ctx, path.c_str(), nullptr, nullptr), "open");
    // A failed avformat_open_input frees the context itself, so ownership starts only after that
    // check. From here on a throw releases it.
    av::InputContextPtr owner(ctx);
    ok(avformat_find_stream_info(ctx, nullptr), "stream info");
    return owner;
}

// Decodes every frame of the best stream of `type`, calling `use` on each.
template <class Use>
void decodeAll(const std::string& path, AVMediaType type, Use use) {
    auto input = open(path);
    const AVCodec* codec = nullptr;
    // Asking for the decoder as well makes a file whose stream cannot be decoded fail here, not
    // further on.
    const int index = av_find_best_stream(input.get(), type, -1, -1, &codec, 0);
    ok(index, "no stream");
    const AVStream& stream = *input->streams[index];
    av::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    ok(avcodec_parameters_to_context(decoder.get(), stream.codecpar), "parameters");
    ok(avcodec_open2(decoder.get(), codec, nullptr), "open decoder");
    auto packet = av::allocPacket();
    auto frame = av::allocFrame();
    // One packet can yield no frame or several, so this loops until the decoder wants more input
    // or has ended. The same frame is refilled each round, so `use` must copy what it keeps.
    auto drain = [&] {
        for (;;) {
            const int err = avcodec_receive_frame(decoder.get(), frame.get());
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
            ok(err, "decode");
            use(*frame, stream.time_base);
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) ok(avcodec_send_packet(decoder.get(), packet.get()), "send");
        av_packet_unref(packet.get());
        // Emptying the decoder after each packet keeps the next send from being refused with
        // EAGAIN.
        drain();
    }
    // A null packet starts draining: frames the decoder held back for reordering come out now, and
    // would be lost without it.
    ok(avcodec_send_packet(decoder.get(), nullptr), "flush");
    drain();
}

}  // namespace

Probe probe(const std::string& path) {
    auto input = open(path);
    Probe p;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters& par = *input->streams[i]->codecpar;
        const std::string name = avcodec_get_name(par.codec_id);
        // The first stream of each kind wins, since its codec name is no longer empty when a later
        // one is met.
        if (par.codec_type == AVMEDIA_TYPE_VIDEO && p.videoCodec.empty()) {
            p.videoCodec = name;
            p.width = par.width;
            p.height = par.height;
        } else if (par.codec_type == AVMEDIA_TYPE_AUDIO && p.audioCodec.empty()) {
            p.audioCodec = name;
            p.audioRate = par.sample_rate;
        }
    }
    // The container's duration is in microseconds: 2500000 becomes 2500.0 ms. An unknown one
    // becomes -1.
    p.durationMs = input->duration == AV_NOPTS_VALUE ? -1 : static_cast<double>(input->duration) / 1000.0;
    for (unsigned i = 0; i < input->nb_chapters; ++i) {
        const AVChapter& c = *input->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(c.metadata, "title", nullptr, 0);
        p.chapters.push_back({av_rescale_q(c.start, c.time_base, {1, 1000}),
                              av_rescale_q(c.end, c.time_base, {1, 1000}), title ? title->value : ""});
    }
    return p;
}

void forEachVideoFrame(const std::string& path, const std::function<void(const AVFrame&, std::int64_t ms)>& use) {
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame& f, AVRational timeBase) {
        // For example, timestamp 3 in a time base of 1/25 is 120 ms.
        use(f, av_rescale_q(f.best_effort_timestamp, timeBase, {1, 1000}));
    });
}

std::vector<DecodedPicture> decodeVideo(const std::string& path) {
    std::vector<DecodedPicture> pictures;
    av::SwsPtr sws;
    forEachVideoFrame(path, [&](const AVFrame& f, std::int64_t ms) {
        // Built anew for each frame, so a change of size or format midway is followed. Input and
        // output sizes are equal: only the colours are converted.
        sws.reset(sws_getContext(f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width, f.height,
                                 AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr));
        const int* matrix = sws_getCoefficients(f.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
        // The source range follows the frame's tag and the output is full range; 1 << 16 is 1.0 in
        // 16.16 fixed point, leaving contrast and saturation as they are.
        sws_setColorspaceDetails(sws.get(), matrix, f.color_range == AVCOL_RANGE_JPEG, matrix, 1, 0, 1 << 16, 1 << 16);
        rec::Image picture(f.width, f.height);
        auto* dst = reinterpret_cast<std::uint8_t*>(picture.pixels.data());
        const int dstStride = f.width * 4;
        sws_scale(sws.get(), f.data, f.linesize, 0, f.height, &dst, &dstStride);
        // The format leaves the top byte undefined, so it is set to opaque for whole pixels to
        // compare equal.
        for (auto& p : picture.pixels) p |= 0xFF000000u;
        pictures.push_back({std::move(picture), ms});
    });
    return pictures;
}

std::vector<std::int64_t> videoPacketDurations(const std::string& path) {
    auto input = open(path);
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ok(index, "no video");
    std::vector<std::int64_t> durations;
    auto packet = av::allocPacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) durations.push_back(packet->duration);
        av_packet_unref(packet.get());
    }
    return durations;
}

std::vector<std::int64_t> videoKeyFramesMs(const std::string& path) {
    auto input = open(path);
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ok(index, "no video");
    const AVRational base = input->streams[index]->time_base;
    std::vector<std::int64_t> keys;
    auto packet = av::allocPacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && (packet->flags & AV_PKT_FLAG_KEY))
            keys.push_back(av_rescale_q(packet->pts, base, AVRational{1, 1000}));
        av_packet_unref(packet.get());
    }
    return keys;
}

std::vector<std::int16_t> decodeAudio(const std::string& path) {
    std::vector<std::int16_t> samples;
    av::SwrPtr swr;
    decodeAll(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame& f, AVRational) {
        // Made at the first frame, when the decoder's sample format is known. Rate and layout stay
        // the same, so later frames must share the first one's.
        if (!swr) {
            SwrContext* s = nullptr;
            auto* layout = const_cast<AVChannelLayout*>(&f.ch_layout);
            ok(swr_alloc_set_opts2(&s, layout, AV_SAMPLE_FMT_S16, f.sample_rate, layout,
                                   static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr),
               "resampler");
            // Owned before swr_init, so a failure there still frees it.
            swr.reset(s);
            ok(swr_init(s), "resampler");
        }
        const std::size_t at = samples.size();
        // 1024 samples in stereo add 2048 values. The output pointer is taken after the resize,
        // which may move the buffer. With the rate unchanged no samples stay behind in the
        // resampler, so there is no flush at the end.
        samples.resize(at + static_cast<std::size_t>(f.nb_samples * f.ch_layout.nb_channels));
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + at);
        ok(swr_convert(swr.get(), &out, f.nb_samples, const_cast<const std::uint8_t**>(f.extended_data), f.nb_samples),
           "convert");
    });
    return samples;
}

}  // namespace exporttest
