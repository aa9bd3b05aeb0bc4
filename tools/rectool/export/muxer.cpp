#include "tools/rectool/export/muxer.h"

#include <new>

extern "C" {
#include <libavutil/opt.h>
}

namespace rectool {

Muxer::Muxer(const std::string& path, const char* formatName, const std::string& shownName) : shownName_(shownName) {
    AVFormatContext* ctx = nullptr;
    av::check(avformat_alloc_output_context2(&ctx, nullptr, formatName, path.c_str()), EncodeError::Kind::Codec,
              std::string("this FFmpeg cannot write ") + formatName);
    ctx_.reset(ctx);
    av::check(avio_open(&ctx_->pb, path.c_str(), AVIO_FLAG_WRITE), EncodeError::Kind::Output,
              "cannot write " + shownName_);
}

AVStream* Muxer::addStream(const AVCodecContext& encoder) {
    AVStream* stream = avformat_new_stream(ctx_.get(), nullptr);
    if (!stream) throw std::bad_alloc();
    av::check(avcodec_parameters_from_context(stream->codecpar, &encoder), EncodeError::Kind::Codec,
              "cannot set up a stream");
    stream->time_base = encoder.time_base;
    return stream;
}

void Muxer::addChapter(std::int64_t startMs, std::int64_t endMs, const std::string& utf8Title) {
    // There is no public call to add one: the context owns the array and frees
    // each chapter and its metadata.
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!chapter) throw std::bad_alloc();
    chapter->id = static_cast<std::int64_t>(ctx_->nb_chapters) + 1;
    chapter->time_base = AVRational{1, 1000};
    chapter->start = startMs;
    chapter->end = endMs;
    auto** grown = static_cast<AVChapter**>(av_realloc_array(ctx_->chapters, ctx_->nb_chapters + 1, sizeof chapter));
    if (grown) ctx_->chapters = grown;
    if (!grown || av_dict_set(&chapter->metadata, "title", utf8Title.c_str(), 0) < 0) {
        av_dict_free(&chapter->metadata);
        av_free(chapter);
        throw std::bad_alloc();
    }
    ctx_->chapters[ctx_->nb_chapters++] = chapter;
}

void Muxer::start(AVDictionary** options) {
    const int err = avformat_write_header(ctx_.get(), options);
    if (err < 0) fail(err);
    started_ = true;
}

void Muxer::write(AVPacket& packet, AVRational timeBase, const AVStream& stream) {
    av_packet_rescale_ts(&packet, timeBase, stream.time_base);
    packet.stream_index = stream.index;
    const int err = av_interleaved_write_frame(ctx_.get(), &packet);
    if (err < 0) fail(err);
}

void Muxer::setFormatOption(const char* key, std::int64_t value) {
    av::check(av_opt_set_int(ctx_->priv_data, key, value, 0), EncodeError::Kind::Codec,
              std::string("the muxer refuses ") + key);
}

void Muxer::finish() {
    int err = av_write_trailer(ctx_.get());
    if (err < 0) fail(err);
    err = avio_closep(&ctx_->pb);
    if (err < 0) fail(err);
}

void Muxer::fail(int err) const {
    throw EncodeError(EncodeError::Kind::Output, "cannot write " + shownName_ + ": " + av::errorText(err));
}

}  // namespace rectool
