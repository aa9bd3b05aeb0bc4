/*
 * Takes one libavformat output from opening the file to closing it. Streams and chapters are added
 * first, then come the header, the packets and finish(). Chapters wait in a list of their own,
 * where their times can still move, and reach the context just before the trailer. Failures in
 * opening, writing or closing the file become Output errors under the shown name, those in setting
 * up the format Codec errors.
 */
#include "tools/rectool/export/muxer.h"

#include <new>
#include <stdexcept>

extern "C" {
#include <libavutil/opt.h>
}

namespace rectool {

Muxer::Muxer(const std::string& path, const char* formatName, const std::string& shownName) : shownName_(shownName) {
    AVFormatContext* ctx = nullptr;
    av::check(avformat_alloc_output_context2(&ctx, nullptr, formatName, path.c_str()), EncodeError::Kind::Codec,
              std::string("this FFmpeg cannot write ") + formatName);
    // Owned before the open below can throw.
    ctx_.reset(ctx);
    av::check(avio_open(&ctx_->pb, path.c_str(), AVIO_FLAG_WRITE), EncodeError::Kind::Output,
              "cannot write " + shownName_);
}

AVStream* Muxer::addStream(const AVCodecContext& encoder) {
    AVStream* stream = avformat_new_stream(ctx_.get(), nullptr);
    if (!stream) throw std::bad_alloc();
    av::check(avcodec_parameters_from_context(stream->codecpar, &encoder), EncodeError::Kind::Codec,
              "cannot set up a stream");
    // Only a request: writing the header may choose another time base, which is why write()
    // rescales to the stream's own.
    stream->time_base = encoder.time_base;
    return stream;
}

void Muxer::addChapter(std::int64_t startMs, std::int64_t endMs, const std::string& utf8Title) {
    if (started_) throw std::logic_error("chapters go before the header");
    chapters_.push_back({startMs, endMs, utf8Title});
}

void Muxer::moveChapter(std::size_t index, std::int64_t startMs, std::int64_t endMs) {
    // at() throws std::out_of_range for an index never added.
    Chapter& c = chapters_.at(index);
    c.startMs = startMs;
    c.endMs = endMs;
}

void Muxer::attachChapters() {
    // There is no public call to add one: the context owns the array and frees
    // each chapter and its metadata.
    for (std::size_t i = 0; i < chapters_.size(); ++i) {
        const Chapter& c = chapters_[i];
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!chapter) throw std::bad_alloc();
        chapter->id = static_cast<std::int64_t>(i) + 1;
        chapter->time_base = AVRational{1, 1000};
        chapter->start = c.startMs;
        chapter->end = c.endMs;
        auto** grown =
            static_cast<AVChapter**>(av_realloc_array(ctx_->chapters, ctx_->nb_chapters + 1, sizeof chapter));
        // Stored at once, even if the title then fails: the old array may already be freed.
        if (grown) ctx_->chapters = grown;
        if (!grown || av_dict_set(&chapter->metadata, "title", c.title.c_str(), 0) < 0) {
            // The chapter is not in the array yet, so the context would not free it.
            av_dict_free(&chapter->metadata);
            av_free(chapter);
            throw std::bad_alloc();
        }
        ctx_->chapters[ctx_->nb_chapters++] = chapter;
    }
}

void Muxer::start(AVDictionary** options) {
    const int err = avformat_write_header(ctx_.get(), options);
    if (err < 0) fail(err);
    started_ = true;
}

void Muxer::write(AVPacket& packet, AVRational timeBase, const AVStream& stream) {
    av_packet_rescale_ts(&packet, timeBase, stream.time_base);
    packet.stream_index = stream.index;
    // Takes over the packet's reference and leaves the packet blank, on failure too, so callers
    // can reuse it but not its data.
    const int err = av_interleaved_write_frame(ctx_.get(), &packet);
    if (err < 0) fail(err);
}

void Muxer::setFormatOption(const char* key, std::int64_t value) {
    // priv_data holds the format's own options, apart from the context's general ones.
    av::check(av_opt_set_int(ctx_->priv_data, key, value, 0), EncodeError::Kind::Codec,
              std::string("the muxer refuses ") + key);
}

void Muxer::finish() {
    attachChapters();
    int err = av_write_trailer(ctx_.get());
    if (err < 0) fail(err);
    // Closing flushes what is still buffered, so a full disk may show only here.
    err = avio_closep(&ctx_->pb);
    if (err < 0) fail(err);
}

void Muxer::fail(int err) const {
    throw EncodeError(EncodeError::Kind::Output, "cannot write " + shownName_ + ": " + av::errorText(err));
}

}  // namespace rectool
