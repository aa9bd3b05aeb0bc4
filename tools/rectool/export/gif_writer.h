#pragma once
// The frames of an animated GIF. Times are in hundredths of a second, the
// unit of GIF delays; each frame's delay is the next frame's start less its
// own, so rounding never adds up. A frame shorter than two hundredths gives
// way to the next picture: browsers show delays of 0 or 1 as ten hundredths.
#include <cstdint>
#include <optional>

#include "format/image.h"
#include "tools/rectool/export/av_util.h"
#include "tools/rectool/export/gif_palette.h"
#include "tools/rectool/export/muxer.h"

namespace rectool {

class GifWriter {
public:
    GifWriter(av::CodecContextPtr encoder, Muxer& muxer);

    // Needed before the first picture.
    void setPalette(Palette palette) { palette_.emplace(std::move(palette)); }
    // The picture shown from `start` on. Starts never decrease.
    void show(const rec::Image& picture, std::int64_t start);
    // The last picture lasts until `end`; writes the frames still held.
    void end(std::int64_t end);

private:
    AVFrame& convert(const rec::Image& picture);
    // Encodes the pending frame and holds its packet; writes the one held before.
    void encodePending();
    void writeHeld();

    av::CodecContextPtr encoder_;
    Muxer& muxer_;
    const AVStream* stream_;
    std::optional<Palette> palette_;
    // Two frames in turn: the encoder keeps the last one to diff against.
    av::FramePtr frames_[2];
    int next_ = 0;
    AVFrame* pending_ = nullptr;  // not encoded yet: a close successor replaces it
    std::int64_t pendingStart_ = 0;
    // Written only when the next frame is, so the last one's delay can still grow.
    av::PacketPtr held_ = av::allocPacket();
    bool holding_ = false;
    av::PacketPtr packet_ = av::allocPacket();
};

}  // namespace rectool
