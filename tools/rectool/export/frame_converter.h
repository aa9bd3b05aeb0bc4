#pragma once
// Pictures into the video encoder's frames: RGB to 4:2:0 through libswscale
// (frames larger than the picture get its edge repeated), or copied as they
// are for an encoder that takes 0xAARRGGBB words.
#include <map>

#include "format/image.h"
#include "format/rect.h"
#include "tools/rectool/export/av_util.h"
#include "tools/rectool/export/encode_settings.h"

namespace rectool {

class FrameConverter {
public:
    // For pictures of pictureWidth x pictureHeight into `encoder`'s frames.
    FrameConverter(const AVCodecContext& encoder, int pictureWidth, int pictureHeight);

    // The picture as a frame. It stays unchanged until the next call but one,
    // and encoders may keep references to it. `changed`, when given, holds
    // every pixel where the picture differs from the one converted last: the
    // frame is then that one's with the rows of `changed` converted again
    // (screen recordings change little between pictures, and converting a
    // whole 1080p picture costs as much as encoding a small change).
    AVFrame& convert(const rec::Image& picture, const rec::Rect* changed = nullptr);

private:
    void repeatEdges(AVFrame& frame) const;
    // A converter for bands of `rows` rows (even, at most the picture's).
    SwsContext* bandConverter(int rows);
    void setColours(SwsContext* sws) const;

    int width_;
    int height_;
    av::SwsPtr sws_;                   // null: copied as it is
    std::map<int, av::SwsPtr> bands_;  // by their rows
    av::FramePtr scratch_;             // bands are converted here first
    int colourspace_ = 0;
    bool limited_ = true;
    bool converted_ = false;  // a picture was converted: the other frame holds it
    // Two frames taken in turn, so the one just encoded stays as it was.
    av::FramePtr frames_[2];
    int next_ = 0;
};

}  // namespace rectool
