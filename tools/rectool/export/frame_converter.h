#pragma once
// Pictures into the video encoder's frames: RGB to 4:2:0 through libswscale
// (frames larger than the picture get its edge repeated), or copied as they
// are for an encoder that takes 0xAARRGGBB words.
#include <map>
#include <utility>
#include <vector>

#include "format/image.h"
#include "format/rect.h"
#include "tools/rectool/export/av_util.h"
#include "tools/rectool/export/encode_settings.h"

namespace rectool {

class FrameConverter {
public:
    // For pictures of pictureWidth x pictureHeight into `encoder`'s frames.
    FrameConverter(const AVCodecContext& encoder, int pictureWidth, int pictureHeight);

    // The picture as a frame. It stays unchanged until the next call; an
    // encoder that still holds it then gets its own copy. `changed`, when
    // given, holds every pixel where the picture differs from the one
    // converted last: the frame is then that one's with those areas converted
    // again (screen recordings change little between pictures, and converting
    // a whole 1080p picture costs as much as encoding a small change; a frame
    // of its own each time would cost a copy of the whole).
    AVFrame& convert(const rec::Image& picture, const std::vector<rec::Rect>* changed = nullptr);

private:
    void repeatEdges(AVFrame& frame) const;
    void convertArea(const rec::Image& picture, const rec::Rect& changed, AVFrame& frame);
    // A converter for areas of cols x rows (even, at most the picture's).
    SwsContext* areaConverter(int cols, int rows);
    void setColours(SwsContext* sws) const;

    int width_;
    int height_;
    av::SwsPtr sws_;                                   // null: copied as it is
    std::map<std::pair<int, int>, av::SwsPtr> areas_;  // by their columns and rows
    av::FramePtr scratch_;                             // areas are converted here first
    int colourspace_ = 0;
    bool limited_ = true;
    bool converted_ = false;  // a picture was converted: the frame holds it
    av::FramePtr frame_;
};

}  // namespace rectool
