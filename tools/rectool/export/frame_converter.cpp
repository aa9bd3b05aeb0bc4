#include "frame_converter.h"

#include <cstring>
#include <stdexcept>

namespace rectool {

namespace {

// The pictures' words 0xAARRGGBB in memory order; alpha is ignored.
constexpr AVPixelFormat kPictureFormat = AV_PIX_FMT_0RGB32;

}  // namespace

FrameConverter::FrameConverter(const AVCodecContext& encoder, int pictureWidth, int pictureHeight)
    : width_(pictureWidth), height_(pictureHeight) {
    for (auto& frame : frames_) {
        frame = av::allocFrame();
        frame->format = encoder.pix_fmt;
        frame->width = encoder.width;
        frame->height = encoder.height;
        frame->color_range = encoder.color_range;
        frame->colorspace = encoder.colorspace;
        frame->color_primaries = encoder.color_primaries;
        frame->color_trc = encoder.color_trc;
        av::check(av_frame_get_buffer(frame.get(), 0), EncodeError::Kind::Codec,
                  "cannot make a video frame");
    }
    if (encoder.pix_fmt == kPictureFormat) return;
    if (encoder.pix_fmt != AV_PIX_FMT_YUV420P)
        throw std::logic_error("no conversion to this pixel format");

    sws_.reset(sws_getContext(width_, height_, kPictureFormat, width_, height_, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws_)
        throw EncodeError(EncodeError::Kind::Codec, "libswscale cannot convert RGB to YUV 4:2:0");
    // RGB is full range; the output takes the matrix and range it is tagged with.
    const bool limited = encoder.color_range != AVCOL_RANGE_JPEG;
    const int* matrix =
        sws_getCoefficients(encoder.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    sws_setColorspaceDetails(sws_.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1, matrix,
                             limited ? 0 : 1, 0, 1 << 16, 1 << 16);
}

AVFrame& FrameConverter::convert(const rec::Image& picture) {
    if (picture.width != width_ || picture.height != height_)
        throw std::invalid_argument("picture size differs from the video's");
    AVFrame& frame = *frames_[next_];
    next_ ^= 1;
    // Copies only while the encoder still holds this frame (a deep queue).
    av::check(av_frame_make_writable(&frame), EncodeError::Kind::Codec,
              "cannot make a video frame");

    const auto* src = reinterpret_cast<const std::uint8_t*>(picture.pixels.data());
    const int srcStride = width_ * 4;
    if (sws_) {
        sws_scale(sws_.get(), &src, &srcStride, 0, height_, frame.data, frame.linesize);
        repeatEdges(frame);
    } else {
        for (int y = 0; y < height_; ++y)
            std::memcpy(frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0],
                        src + static_cast<std::ptrdiff_t>(y) * srcStride,
                        static_cast<std::size_t>(srcStride));
    }
    return frame;
}

// Only luma needs it: 4:2:0 chroma of an odd size already covers the padding.
void FrameConverter::repeatEdges(AVFrame& frame) const {
    std::uint8_t* luma = frame.data[0];
    const std::ptrdiff_t stride = frame.linesize[0];
    if (frame.width > width_)
        for (int y = 0; y < height_; ++y) luma[y * stride + width_] = luma[y * stride + width_ - 1];
    if (frame.height > height_)
        std::memcpy(luma + height_ * stride, luma + (height_ - 1) * stride,
                    static_cast<std::size_t>(frame.width));
}

}  // namespace rectool
