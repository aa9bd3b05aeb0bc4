#include "image.h"

#include <gtest/gtest.h>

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
}

TEST(DrawImage, BlendsByAlpha) {
    Image dst(2, 1, 0xFF000000u);
    Image src(2, 1);
    src.pixels = {0x00FFFFFFu, 0x80FFFFFFu};
    drawImageBlended(dst, src, 0, 0);
    EXPECT_EQ(dst.pixels[0], 0xFF000000u);
    EXPECT_EQ(dst.pixels[1], 0xFF808080u);
}

}  // namespace
}  // namespace rec
