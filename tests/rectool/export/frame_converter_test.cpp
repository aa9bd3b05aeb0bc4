// Converting only the area that changed gives the frame a whole conversion
// gives, wherever the change lies (corners, middle, edges, whole rows, an odd
// start, a narrow picture).
#include <gtest/gtest.h>

#include "tests/rectool/export/export_fixture.h"
#include "tools/rectool/export/frame_converter.h"

namespace {

using namespace exporttest;

// Only the picture fields are filled in and no codec is opened, so the context just tells the
// converters their target: 4:2:0, limited range, BT.709.
rectool::av::CodecContextPtr yuvContext(int w, int h) {
    rectool::av::CodecContextPtr c(avcodec_alloc_context3(nullptr));
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->width = w;
    c->height = h;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    return c;
}

// Copies Y, U and V one after another, row by row, leaving out the bytes past each row's width,
// which are not picture and could differ between equal frames.
std::vector<std::uint8_t> planes(const AVFrame& f) {
    std::vector<std::uint8_t> out;
    for (int p = 0; p < 3; ++p) {
        const int w = p ? (f.width + 1) / 2 : f.width, h = p ? (f.height + 1) / 2 : f.height;
        for (int y = 0; y < h; ++y)
            out.insert(out.end(), f.data[p] + y * f.linesize[p], f.data[p] + y * f.linesize[p] + w);
    }
    return out;
}

TEST(FrameConverter, ConvertingTheChangedAreaEqualsConvertingAll) {
    const int h = 80;
    struct Case {
        int width;
        std::vector<rec::Rect> areas;
    };
    // An odd edge cuts through a chroma sample: {5, 47, 3, 1} touches chroma columns 2 and 3 of
    // row 23, and those also cover column 4 and row 46, which did not change.
    const std::vector<Case> cases{
        {320, {{10, 0, 20, 5}}},
        {320, {{0, 33, 320, 9}}},
        {320, {{140, 70, 8, 10}}},
        {320, {{5, 47, 3, 1}}},
        {320, {{290, 20, 30, 7}}},
        {320, {{151, 30, 41, 21}}},
        {320, {{300, 79, 1, 1}}},
        {96, {{40, 70, 8, 10}}},
        {320, {{2, 3, 7, 7}, {250, 60, 30, 12}}},       // apart: a letter typed, the cursor moved
        {320, {{100, 10, 50, 30}, {120, 20, 80, 10}}},  // overlapping
    };
    for (const Case& c : cases) {
        const int w = c.width;
        SCOPED_TRACE(testing::Message() << w << " wide, first area " << c.areas[0].x << "," << c.areas[0].y << " "
                                        << c.areas[0].width << "x" << c.areas[0].height);
        auto ctx = yuvContext(w, h);
        const rec::Image before = screen(w, h, 1);
        rec::Image after = before;
        const rec::Image other = screen(w, h, 7);
        // Each pixel is computed from other, not from after, so where two areas overlap the second
        // write repeats the first instead of undoing the XOR.
        for (const rec::Rect& area : c.areas)
            for (int y = area.y; y < area.y + area.height; ++y)
                for (int x = area.x; x < area.x + area.width; ++x) after.row(y)[x] = other.row(y)[x] ^ 0x00FF00FFu;
        rectool::FrameConverter whole(*ctx, w, h), part(*ctx, w, h);
        // Both vectors must be equally long, as they are for one size. At 320x80, a first
        // difference below 25600 is in Y, below 32000 in U, otherwise in V.
        const auto expectSame = [&](const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
            int diffs = 0, most = 0, firstAt = -1;
            for (std::size_t i = 0; i < got.size(); ++i)
                if (got[i] != want[i]) {
                    ++diffs;
                    most = std::max(most, std::abs(got[i] - want[i]));
                    if (firstAt < 0) firstAt = static_cast<int>(i);
                }
            EXPECT_EQ(diffs, 0) << "most " << most << " first at " << firstAt << " of " << got.size();
        };
        // Gives part a full frame to update; the areas passed next are relative to it.
        part.convert(before);
        expectSame(planes(part.convert(after, &c.areas)), planes(whole.convert(after)));
        // The next change builds on the frame the last one left.
        const std::vector<rec::Rect> corner{{0, 0, 9, 9}};
        // Nine is odd, so chroma column 4 and row 4 mix changed and unchanged pixels.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) after.row(y)[x] = 0xFF00FF00u;
        expectSame(planes(part.convert(after, &corner)), planes(whole.convert(after)));
    }
}

}  // namespace
