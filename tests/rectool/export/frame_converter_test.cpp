// Converting only the rows that changed gives the frame a whole conversion
// gives, wherever the change lies (top, middle, bottom, a band reaching the
// end, an odd start).
#include <gtest/gtest.h>

#include "tests/rectool/export/export_fixture.h"
#include "tools/rectool/export/frame_converter.h"

namespace {

using namespace exporttest;

rectool::av::CodecContextPtr yuvContext(int w, int h) {
    rectool::av::CodecContextPtr c(avcodec_alloc_context3(nullptr));
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->width = w;
    c->height = h;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    return c;
}

std::vector<std::uint8_t> planes(const AVFrame& f) {
    std::vector<std::uint8_t> out;
    for (int p = 0; p < 3; ++p) {
        const int w = p ? (f.width + 1) / 2 : f.width, h = p ? (f.height + 1) / 2 : f.height;
        for (int y = 0; y < h; ++y)
            out.insert(out.end(), f.data[p] + y * f.linesize[p], f.data[p] + y * f.linesize[p] + w);
    }
    return out;
}

TEST(FrameConverter, ConvertingTheChangedRowsEqualsConvertingAll) {
    const int w = 96, h = 80;
    auto ctx = yuvContext(w, h);
    const rec::Image before = screen(w, h, 1);
    for (const rec::Rect area :
         {rec::Rect{10, 0, 20, 5}, rec::Rect{0, 33, 96, 9}, rec::Rect{40, 70, 8, 10}, rec::Rect{5, 47, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << "rows " << area.y << "+" << area.height);
        rec::Image after = before;
        const rec::Image other = screen(w, h, 7);
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x) after.row(y)[x] = other.row(y)[x] ^ 0x00FF00FFu;
        rectool::FrameConverter whole(*ctx, w, h), part(*ctx, w, h);
        part.convert(before);
        const std::vector<std::uint8_t> got = planes(part.convert(after, &area));
        const std::vector<std::uint8_t> want = planes(whole.convert(after));
        int diffs = 0, most = 0, firstAt = -1;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i]) {
                ++diffs;
                most = std::max(most, std::abs(got[i] - want[i]));
                if (firstAt < 0) firstAt = static_cast<int>(i);
            }
        EXPECT_EQ(diffs, 0) << "most " << most << " first at " << firstAt << " of " << got.size();
    }
}

}  // namespace
