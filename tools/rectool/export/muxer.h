#pragma once
// The output file's container: streams, chapters, the header written once all
// of them are known, packets interleaved, the trailer.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rectool/export/av_util.h"

namespace rectool {

class Muxer {
public:
    // Writes into `path` in the format `formatName`; errors name `shownName`.
    Muxer(const std::string& path, const char* formatName, const std::string& shownName);

    // Encoders must set AV_CODEC_FLAG_GLOBAL_HEADER before opening when this is true.
    bool needsGlobalHeader() const { return (ctx_->oformat->flags & AVFMT_GLOBALHEADER) != 0; }
    // A stream for an opened encoder, its parameters copied.
    AVStream* addStream(const AVCodecContext& encoder);
    // Chapters: each added before the header, its times final by the
    // trailer, where they are written (MP4 and Matroska both write chapters
    // they get after the header with the trailer).
    void addChapter(std::int64_t startMs, std::int64_t endMs, const std::string& utf8Title);
    void moveChapter(std::size_t index, std::int64_t startMs, std::int64_t endMs);
    std::size_t chapterCount() const { return chapters_.size(); }

    bool started() const { return started_; }
    // Writes the header; `options` are the muxer's own (e.g. movflags).
    void start(AVDictionary** options);
    // Writes `packet` (timestamps in `timeBase`) to `stream`, taking its data.
    void write(AVPacket& packet, AVRational timeBase, const AVStream& stream);
    // Sets one of the format's own options, e.g. one it reads at the trailer.
    void setFormatOption(const char* key, std::int64_t value);
    // Writes the trailer and closes the file.
    void finish();

private:
    struct Chapter {
        std::int64_t startMs, endMs;
        std::string title;
    };
    [[noreturn]] void fail(int err) const;
    // Hands the chapters to the context, which owns them from then on.
    void attachChapters();

    av::OutputContextPtr ctx_;
    std::string shownName_;
    bool started_ = false;
    std::vector<Chapter> chapters_;
};

}  // namespace rectool
