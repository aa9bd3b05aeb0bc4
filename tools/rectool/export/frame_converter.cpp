#include "tools/rectool/export/frame_converter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace rectool {

namespace {

// The pictures' words 0xAARRGGBB in memory order; alpha is ignored.
constexpr AVPixelFormat kPictureFormat = AV_PIX_FMT_0RGB32;

}  // namespace

FrameConverter::FrameConverter(const AVCodecContext& encoder, int pictureWidth, int pictureHeight)
    : width_(pictureWidth), height_(pictureHeight) {
    frame_ = av::allocFrame();
    frame_->format = encoder.pix_fmt;
    frame_->width = encoder.width;
    frame_->height = encoder.height;
    frame_->color_range = encoder.color_range;
    frame_->colorspace = encoder.colorspace;
    frame_->color_primaries = encoder.color_primaries;
    frame_->color_trc = encoder.color_trc;
    av::check(av_frame_get_buffer(frame_.get(), 0), EncodeError::Kind::Codec, "cannot make a video frame");
    if (encoder.pix_fmt == kPictureFormat) return;
    scratch_ = av::allocFrame();
    scratch_->format = encoder.pix_fmt;
    scratch_->width = encoder.width;
    scratch_->height = encoder.height;
    av::check(av_frame_get_buffer(scratch_.get(), 0), EncodeError::Kind::Codec, "cannot make a video frame");
    if (encoder.pix_fmt != AV_PIX_FMT_YUV420P) throw std::logic_error("no conversion to this pixel format");

    sws_.reset(sws_getContext(width_, height_, kPictureFormat, width_, height_, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                              nullptr, nullptr, nullptr));
    if (!sws_) throw EncodeError(EncodeError::Kind::Codec, "libswscale cannot convert RGB to YUV 4:2:0");
    limited_ = encoder.color_range != AVCOL_RANGE_JPEG;
    colourspace_ = encoder.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    setColours(sws_.get());
}

void FrameConverter::setColours(SwsContext* sws) const {
    // RGB is full range; the output takes the matrix and range it is tagged with.
    sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(colourspace_),
                             limited_ ? 0 : 1, 0, 1 << 16, 1 << 16);
}

SwsContext* FrameConverter::areaConverter(int cols, int rows) {
    av::SwsPtr& sws = areas_[{cols, rows}];
    if (!sws) {
        sws.reset(sws_getContext(cols, rows, kPictureFormat, cols, rows, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr));
        if (!sws) throw EncodeError(EncodeError::Kind::Codec, "libswscale cannot convert RGB to YUV 4:2:0");
        setColours(sws.get());
    }
    return sws.get();
}

namespace {

// The stretch of one axis converted again for a change over [begin, end) of
// [0, size): kMargin further each way, since the chroma filter reaches a few
// pixels beyond a change and the stretch's own ends are filtered as picture
// edges; its start a multiple of `align` (a whole number of SIMD words), its
// length a multiple of 32 where the picture allows, so that few converters
// serve every change. [keepFrom, keepTo) is what is taken from it: all but
// kEdge at ends inside the picture.
struct Stretch {
    int first, length, keepFrom, keepTo;
};
Stretch stretchFor(int begin, int end, int size, int align) {
    constexpr int kMargin = 16, kEdge = 8;
    const int from = std::max(begin - kMargin, 0) / align * align, to = std::min(end + kMargin, size);
    const int length = std::min((to - from + 31) / 32 * 32, size - from);
    return {from, length, from == 0 ? 0 : from + kEdge, from + length == size ? size : from + length - kEdge};
}

}  // namespace

AVFrame& FrameConverter::convert(const rec::Image& picture, const std::vector<rec::Rect>* changed) {
    if (picture.width != width_ || picture.height != height_)
        throw std::invalid_argument("picture size differs from the video's");
    AVFrame& frame = *frame_;
    // Copies only while the encoder still holds the frame it was last given.
    av::check(av_frame_make_writable(&frame), EncodeError::Kind::Codec, "cannot make a video frame");

    const auto* src = reinterpret_cast<const std::uint8_t*>(picture.pixels.data());
    const int srcStride = width_ * 4;
    if (sws_ && changed && converted_ && height_ % 2 == 0) {
        for (const rec::Rect& area : *changed) convertArea(picture, area, frame);
        repeatEdges(frame);
    } else if (sws_) {
        converted_ = true;
        sws_scale(sws_.get(), &src, &srcStride, 0, height_, frame.data, frame.linesize);
        repeatEdges(frame);
    } else {
        for (int y = 0; y < height_; ++y)
            std::memcpy(frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0],
                        src + static_cast<std::ptrdiff_t>(y) * srcStride, static_cast<std::size_t>(srcStride));
    }
    return frame;
}

// Only the changed area is converted again, into the scratch frame at its own
// place, and copied into the frame, which holds the rest from the pictures
// before. An odd width is converted across whole rows (its padding column is
// the edge repeated).
void FrameConverter::convertArea(const rec::Image& picture, const rec::Rect& changed, AVFrame& frame) {
    const int top = std::clamp(changed.y, 0, height_);
    const int bottom = std::clamp(changed.y + changed.height, top, height_);
    const int left = width_ % 2 ? 0 : std::clamp(changed.x, 0, width_);
    const int right = width_ % 2 ? width_ : std::clamp(changed.x + changed.width, left, width_);
    if (bottom <= top || right <= left) return;
    const Stretch rows = stretchFor(top, bottom, height_, 2);
    const Stretch cols = width_ % 2 ? Stretch{0, width_, 0, width_} : stretchFor(left, right, width_, 32);
    AVFrame& area = *scratch_;
    const int srcStride = width_ * 4;
    const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(picture.pixels.data()) +
                             static_cast<std::ptrdiff_t>(rows.first) * srcStride + cols.first * 4;
    std::uint8_t* out[3];
    for (int p = 0; p < 3; ++p) {
        const int shift = p ? 1 : 0;
        out[p] =
            area.data[p] + static_cast<std::ptrdiff_t>(rows.first >> shift) * area.linesize[p] + (cols.first >> shift);
    }
    sws_scale(areaConverter(cols.length, rows.length), &in, &srcStride, 0, rows.length, out, area.linesize);
    for (int p = 0; p < 3; ++p) {
        const int shift = p ? 1 : 0;
        const int x0 = cols.keepFrom >> shift, x1 = (cols.keepTo + shift) >> shift;
        for (int y = rows.keepFrom >> shift; y < (rows.keepTo + shift) >> shift; ++y)
            std::memcpy(frame.data[p] + static_cast<std::ptrdiff_t>(y) * frame.linesize[p] + x0,
                        area.data[p] + static_cast<std::ptrdiff_t>(y) * area.linesize[p] + x0,
                        static_cast<std::size_t>(x1 - x0));
    }
}

// Only luma needs it: 4:2:0 chroma of an odd size already covers the padding.
void FrameConverter::repeatEdges(AVFrame& frame) const {
    std::uint8_t* luma = frame.data[0];
    const std::ptrdiff_t stride = frame.linesize[0];
    if (frame.width > width_)
        for (int y = 0; y < height_; ++y) luma[y * stride + width_] = luma[y * stride + width_ - 1];
    if (frame.height > height_)
        std::memcpy(luma + height_ * stride, luma + (height_ - 1) * stride, static_cast<std::size_t>(frame.width));
}

}  // namespace rectool
