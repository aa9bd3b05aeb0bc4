#pragma once
// Pictures into the video encoder's frames: RGB to 4:2:0 through libswscale
// (frames larger than the picture get its edge repeated), or copied as they
// are for an encoder that takes 0xAARRGGBB words.
#include "av_util.h"
#include "image.h"

namespace rectool {

class FrameConverter {
  public:
    // For pictures of pictureWidth x pictureHeight into `encoder`'s frames.
    FrameConverter(const AVCodecContext& encoder, int pictureWidth, int pictureHeight);

    // The picture as a frame. It stays unchanged until the next call but one,
    // and encoders may keep references to it.
    AVFrame& convert(const rec::Image& picture);

  private:
    void repeatEdges(AVFrame& frame) const;

    int width_;
    int height_;
    av::SwsPtr sws_;  // null: copied as it is
    // Two frames taken in turn, so the one just encoded stays as it was.
    av::FramePtr frames_[2];
    int next_ = 0;
};

}  // namespace rectool
