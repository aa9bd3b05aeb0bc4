/*
 * Encodes pictures and sound given in time order into one output file, as a video with optional
 * sound or as a GIF. For a video, each picture goes straight to its stream; for a GIF, pictures
 * are only spooled and their colours counted, and finish() builds the palette and plays them back
 * into the writer. Chapters have to be added before the first picture or sound, because that
 * starts the muxer. finish() comes last and commits the file.
 */
#include "tools/rectool/export/video_encoder.h"

#include <optional>
#include <stdexcept>

#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/export/audio_stream.h"
#include "tools/rectool/export/av_util.h"
#include "tools/rectool/export/codec_setup.h"
#include "tools/rectool/export/gif_palette.h"
#include "tools/rectool/export/gif_writer.h"
#include "tools/rectool/export/muxer.h"
#include "tools/rectool/export/picture_spool.h"
#include "tools/rectool/export/video_stream.h"

namespace rectool {

namespace {

// Rounds up for a >= 0 and b > 0: 1001 over 1000 gives 2, 1000 over 1000 gives 1. The callers
// refuse negative times before they get here.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

// Used to initialise Impl's first member, so the settings are checked before the output file is
// opened.
const EncodeSettings& validated(const EncodeSettings& settings) {
    validateSettings(settings);
    return settings;
}

// A GIF is written in two passes: its palette needs every picture's colours.
struct GifPasses {
    PictureSpool spool;
    PaletteBuilder colours;
    GifWriter writer;
};

}  // namespace

// Either gif or video is set, by the container, and the methods choose their path by gif. Members
// are initialised in this order, which the muxer relies on: it needs the file's path.
struct VideoEncoder::Impl {
    EncodeSettings settings;
    WholeFileWriter file;  // first in, last out: removed after everything writing into it
    Muxer muxer;
    std::optional<VideoStream> video;
    std::optional<AudioStream> audio;
    std::unique_ptr<GifPasses> gif;
    bool hasPicture = false;
    std::int64_t lastMs = 0;
    bool done = false;  // finished, or failed

    Impl(const std::string& out, const EncodeSettings& s)
        : settings(validated(s)),
          file(asOutputError([&] { return WholeFileWriter(out); })),
          muxer(file.path(), formatName(s), out) {
        // The encoders have to know this when they are opened, so the muxer is asked first.
        const bool globalHeader = muxer.needsGlobalHeader();
        auto videoEncoder = openVideoEncoder(s, globalHeader);
        if (s.container == Container::Gif) {
            // PictureSpool can be neither copied nor moved. As a temporary inside the braces it is
            // built in place, which std::make_unique could not do.
            gif.reset(new GifPasses{PictureSpool(out, s.width, s.height), PaletteBuilder(),
                                    GifWriter(std::move(videoEncoder), muxer)});
            return;
        }
        video.emplace(std::move(videoEncoder), muxer, s.width, s.height, s.fps > 0);
        // Without the shift, this FFmpeg moves Opus's negative start (its
        // pre-skip) onto every stream: the video would start 7 ms late.
        if (s.audio)
            audio.emplace(openAudioEncoder(s, globalHeader), muxer, s.sampleRate, s.channels,
                          s.container == Container::WebM);
    }

    // A time in the video's units: ms, frames of 1/fps, or a GIF's hundredths.
    // A constant rate shows a picture from the first frame at or after it.
    std::int64_t units(std::int64_t ms) const {
        const std::int64_t fps = settings.fps;
        if (settings.container == Container::Gif) {
            // Rounds to the nearest hundredth: 14 ms gives 1, 15 ms gives 2.
            if (fps == 0) return (ms + 5) / 10;
            // The frame is found first, then its time in hundredths, rounded. At 30 fps, 40 ms
            // falls to frame 2, and (400 + 30) / 60 gives 7.
            return (ceilDiv(ms * fps, 1000) * 200 + fps) / (2 * fps);
        }
        // At 25 fps, 41 ms is 1.025 frames and gives frame 2.
        return fps == 0 ? ms : ceilDiv(ms * fps, 1000);
    }

    // Put off until the first picture or sound so that chapters can be added after construction;
    // later calls do nothing. A GIF gets here only from finish().
    void start() {
        if (muxer.started()) return;
        av::Dictionary options;
        // The index at the front, so players can start before the whole file is read.
        if (settings.container == Container::Mp4) options.set("movflags", "+faststart");
        muxer.start(options.get());
    }

    void addPicture(const rec::Image& picture, std::int64_t ms, const std::vector<rec::Rect>* changed, bool keyFrame) {
        // Two pictures may have the same time; only going back is refused.
        if (ms < 0 || (hasPicture && ms < lastMs)) throw std::invalid_argument("pictures must come in time order");
        if (picture.width != settings.width || picture.height != settings.height)
            throw std::invalid_argument("picture size differs from the video's");
        // The first picture is placed at 0 whatever its time, so the video does not begin with a
        // gap.
        const std::int64_t from = hasPicture ? units(ms) : 0;
        if (gif) {
            gif->spool.add(picture, from, gif->colours);
        } else {
            start();
            video->show(picture, from, changed, keyFrame);
            if (audio) audio->release(ms);
        }
        hasPicture = true;
        lastMs = ms;
    }

    void addAudio(const std::int16_t* interleaved, std::size_t frames) {
        if (!audio) return;
        start();
        audio->add(interleaved, frames);
        // Sound that comes before the first picture is only added; addPicture() then makes the
        // first release.
        if (hasPicture) audio->release(lastMs);
    }

    void finish(std::int64_t endMs) {
        if (!hasPicture) throw std::logic_error("a video needs a picture");
        if (endMs < 0) throw std::invalid_argument("the end must not be negative");
        start();
        if (gif) {
            gif->writer.setPalette(gif->colours.build());
            gif->spool.rewind();
            // The spool kept times already converted by units(), so they are passed on as they
            // are.
            std::int64_t from = 0;
            while (gif->spool.next(from)) gif->writer.show(gif->spool.picture(), from);
            gif->writer.end(units(endMs));
        } else {
            video->end(units(endMs));
            if (audio) audio->end(endMs);
        }
        muxer.finish();
        // Comes after everything that can fail in the streams and the muxer, so a failure there
        // leaves the file uncommitted.
        asOutputError([&] { file.commit(); });
    }

    // Runs a step; after a failure or finish() the encoder takes no more.
    template <class Step>
    void guarded(Step step) {
        // std::invalid_argument is a std::logic_error too, so a picture out of order or of the
        // wrong size leaves the encoder usable. Any other exception sets done for good.
        if (done) throw std::logic_error("the video is finished or has failed");
        try {
            step();
        } catch (const std::logic_error&) {
            throw;  // the caller's mistake, found before anything was written
        } catch (...) {
            done = true;
            throw;
        }
    }
};

VideoEncoder::VideoEncoder(const std::string& out, const EncodeSettings& settings)
    : impl_(std::make_unique<Impl>(out, settings)) {}

// Defaulted here because std::unique_ptr needs the complete Impl to delete it.
VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::addChapter(std::int64_t startMs, std::int64_t endMs, const std::string& utf8Title) {
    // Chapters are ignored for a GIF, even after finish(), as this comes before the guard.
    if (impl_->gif) return;
    impl_->guarded([&] {
        if (impl_->muxer.started()) throw std::logic_error("chapters go before the first picture or sound");
        impl_->muxer.addChapter(startMs, endMs, utf8Title);
    });
}

void VideoEncoder::moveChapter(std::size_t index, std::int64_t startMs, std::int64_t endMs) {
    if (impl_->gif) return;
    impl_->guarded([&] {
        // Unlike adding, moving is allowed once the muxer has started, until finish().
        if (index >= impl_->muxer.chapterCount()) throw std::logic_error("no such chapter");
        impl_->muxer.moveChapter(index, startMs, endMs);
    });
}

void VideoEncoder::addPicture(const rec::Image& picture, std::int64_t ms, const std::vector<rec::Rect>* changed,
                              bool keyFrame) {
    impl_->guarded([&] { impl_->addPicture(picture, ms, changed, keyFrame); });
}

void VideoEncoder::addAudio(const std::int16_t* interleaved, std::size_t frames) {
    impl_->guarded([&] { impl_->addAudio(interleaved, frames); });
}

void VideoEncoder::finish(std::int64_t endMs) {
    impl_->guarded([&] {
        impl_->finish(endMs);
        // Reached only on success. A finish() refused for want of a picture can therefore be
        // called again.
        impl_->done = true;
    });
}

}  // namespace rectool
