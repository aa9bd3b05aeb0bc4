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
    for (auto& frame : frames_) {
        frame = av::allocFrame();
        frame->format = encoder.pix_fmt;
        frame->width = encoder.width;
        frame->height = encoder.height;
        frame->color_range = encoder.color_range;
        frame->colorspace = encoder.colorspace;
        frame->color_primaries = encoder.color_primaries;
        frame->color_trc = encoder.color_trc;
        av::check(av_frame_get_buffer(frame.get(), 0), EncodeError::Kind::Codec, "cannot make a video frame");
    }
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

SwsContext* FrameConverter::bandConverter(int rows) {
    av::SwsPtr& sws = bands_[rows];
    if (!sws) {
        sws.reset(sws_getContext(width_, rows, kPictureFormat, width_, rows, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr));
        if (!sws) throw EncodeError(EncodeError::Kind::Codec, "libswscale cannot convert RGB to YUV 4:2:0");
        setColours(sws.get());
    }
    return sws.get();
}

AVFrame& FrameConverter::convert(const rec::Image& picture, const rec::Rect* changed) {
    if (picture.width != width_ || picture.height != height_)
        throw std::invalid_argument("picture size differs from the video's");
    AVFrame& frame = *frames_[next_];
    const AVFrame& previous = *frames_[next_ ^ 1];
    next_ ^= 1;
    // Copies only while the encoder still holds this frame (a deep queue).
    av::check(av_frame_make_writable(&frame), EncodeError::Kind::Codec, "cannot make a video frame");

    const auto* src = reinterpret_cast<const std::uint8_t*>(picture.pixels.data());
    const int srcStride = width_ * 4;
    if (sws_ && changed && converted_ && height_ % 2 == 0) {
        // The chroma filter reaches a few rows beyond a change, and a band's
        // edge rows are filtered as picture edges: convert a band reaching
        // kMargin rows further each way into the scratch frame, then keep all
        // but its inner edges. Bands have a multiple of 32 rows, from an even
        // row, so that few converters serve every change.
        constexpr int kMargin = 16, kEdge = 8;
        const int top = std::clamp(changed->y, 0, height_);
        const int bottom = std::clamp(changed->y + changed->height, top, height_);
        av::check(av_frame_copy(&frame, &previous), EncodeError::Kind::Codec, "cannot copy a video frame");
        if (bottom > top) {
            const int from = std::max(top - kMargin, 0) & ~1, to = std::min(bottom + kMargin, height_);
            const int rows = std::min((to - from + 31) / 32 * 32, height_);
            const int first = std::min(from, height_ - rows);
            AVFrame& band = *scratch_;
            const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(first) * srcStride;
            std::uint8_t* out[3] = {band.data[0] + static_cast<std::ptrdiff_t>(first) * band.linesize[0],
                                    band.data[1] + static_cast<std::ptrdiff_t>(first / 2) * band.linesize[1],
                                    band.data[2] + static_cast<std::ptrdiff_t>(first / 2) * band.linesize[2]};
            sws_scale(bandConverter(rows), &in, &srcStride, 0, rows, out, band.linesize);
            const int keepTop = first == 0 ? 0 : first + kEdge;
            const int keepBottom = first + rows == height_ ? height_ : first + rows - kEdge;
            for (int p = 0; p < 3; ++p) {
                const int shift = p ? 1 : 0;
                const std::size_t bytes = static_cast<std::size_t>(p ? (frame.width + 1) / 2 : frame.width);
                for (int y = keepTop >> shift; y < (keepBottom + shift) >> shift; ++y)
                    std::memcpy(frame.data[p] + static_cast<std::ptrdiff_t>(y) * frame.linesize[p],
                                band.data[p] + static_cast<std::ptrdiff_t>(y) * band.linesize[p], bytes);
            }
            repeatEdges(frame);
        }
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
