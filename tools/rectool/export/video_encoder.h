#pragma once
// rectool export's output: pictures and sound into an MP4, WebM, MKV or GIF.
//
// The file appears only when complete: it is written beside OUT under a
// temporary name and renamed onto OUT by finish(). Without finish(), the
// destructor removes it.
//
// Pictures come in time order. The first one is shown from ms 0, whatever its
// time. Sound starts at ms 0 and waits in memory until a picture at or after
// its time arrives (or finish()), so that finish() can cut it exactly: add
// both in time order. Chapters go before the first picture or sound; their
// times may change until finish() (a length known only once played).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/image.h"
#include "format/rect.h"
#include "tools/rectool/export/encode_error.h"
#include "tools/rectool/export/encode_settings.h"

namespace rectool {

class VideoEncoder {
public:
    // Throws EncodeError, or std::invalid_argument for impossible settings.
    VideoEncoder(const std::string& out, const EncodeSettings& settings);
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder();

    // MP4, WebM and MKV; ignored for GIF.
    void addChapter(std::int64_t startMs, std::int64_t endMs, const std::string& utf8Title);
    // The times of the chapter added `index`-th (from 0), as they turned out.
    void moveChapter(std::size_t index, std::int64_t startMs, std::int64_t endMs);
    // The picture shown from `ms` until the next picture's (or the end). One
    // with the same time as the previous replaces it. `changed`, when given,
    // holds every pixel where it differs from the picture before: only those
    // areas are converted again. `keyFrame`: a key frame starts there (a
    // chapter's start); MP4, WebM and MKV have one at least every 2 s anyway.
    void addPicture(const rec::Image& picture, std::int64_t ms, const std::vector<rec::Rect>* changed = nullptr,
                    bool keyFrame = false);
    // Appends `frames` samples of every channel; ignored without sound.
    void addAudio(const std::int16_t* interleaved, std::size_t frames);
    // The last picture lasts until `endMs`, and the sound stops there. Writes
    // the file complete and renames it onto OUT.
    void finish(std::int64_t endMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rectool
