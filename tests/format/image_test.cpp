#include "format/image.h"

#include <gtest/gtest.h>

#include <climits>

namespace rec {
namespace {

TEST(DrawImage, ClipsAtEveryEdge) {
    Image dst(4, 3, 0xFF000000u);
    Image src(3, 2, 0xFFFFFFFFu);
    drawImage(dst, src, -1, 2);  // one column off the left, one row off the bottom
    const std::uint32_t W = 0xFFFFFFFFu, K = 0xFF000000u;
    std::vector<std::uint32_t> want{K, K, K, K, K, K, K, K, W, W, K, K};
    EXPECT_EQ(dst.pixels, want);
    drawImage(dst, src, 10, 10);  // entirely outside: nothing drawn, nothing touched
    EXPECT_EQ(dst.pixels, want);
    // Positions from a file can be anywhere in the int range.
    for (int far : {INT_MIN, INT_MAX, INT_MIN + 1}) {
        drawImage(dst, src, far, 0);
        drawImage(dst, src, 0, far);
        drawImageBlended(dst, src, far, far);
        Image save(2, 2, 0xFF123456u);
        copyRect(dst, far, far, save);
        EXPECT_EQ(save, Image(2, 2, 0xFF123456u));
    }
    EXPECT_EQ(dst.pixels, want);
    // copyRect takes what lies inside and leaves the rest.
    Image save(2, 2, 0xFF123456u);
    copyRect(dst, -1, 2, save);
    EXPECT_EQ(save.pixels, (std::vector<std::uint32_t>{0xFF123456u, W, 0xFF123456u, 0xFF123456u}));
}

TEST(DrawImage, BlendsByAlphaAndXorsInvertingPixels) {
    Image dst(4, 1, 0xFF000000u);
    dst.pixels[2] = dst.pixels[3] = 0xFF123456u;
    Image src(4, 1);
    src.pixels = {0x00FFFFFFu, 0x80FFFFFFu, invertingPixel(0x00FF00u), 0x02FFFFFFu};
    drawImageBlended(dst, src, 0, 0);
    EXPECT_EQ(dst.pixels[0], 0xFF000000u);
    EXPECT_EQ(dst.pixels[1], 0xFF808080u);
    EXPECT_EQ(dst.pixels[2], 0xFF12CB56u);
    EXPECT_EQ(dst.pixels[3], 0xFF143657u);  // a faint pixel still blends
}

}  // namespace
}  // namespace rec
