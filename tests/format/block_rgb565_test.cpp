// The one-pass decoding of RGB565 bitmaps straight into pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format/block_codec.h"
#include "format/bmp.h"
#include "tests/format/block_codec_fixture.h"

namespace rec {
namespace {

using testing::bytesOf;
using testing::referenceExpand;
using testing::screenLike;
using testing::toBytes;
using testing::toWords;
using testing::Words;

// Variations of an RGB565 bitmap: rows top-down, a gap before the rows, an odd
// row offset (not word aligned), other masks, 24 bits.
std::vector<std::uint8_t> variant(const Image& picture, int which) {
    std::vector<std::uint8_t> bmp = writeBmp565(picture);
    const std::size_t rowBytes = ((static_cast<std::size_t>(picture.width) * 16 + 31) / 32) * 4;
    auto put32 = [&bmp](std::size_t at, std::uint32_t v) { std::memcpy(bmp.data() + at, &v, 4); };
    switch (which) {
    case 1: {  // top-down
        std::vector<std::uint8_t> rows(bmp.begin() + 66, bmp.end());
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(bmp.data() + 66 + y * rowBytes, rows.data() + (picture.height - 1 - y) * rowBytes, rowBytes);
        put32(22, static_cast<std::uint32_t>(-picture.height));
        break;
    }
    case 2:  // a 6-byte gap before the rows
    case 3:  // a 3-byte gap: rows start at an odd offset
        bmp.insert(bmp.begin() + 66, which == 2 ? 6 : 3, 0xEE);
        put32(10, which == 2 ? 72 : 69);
        break;
    case 4:  // blue and red swapped by the masks
        put32(54, 0x001F);
        put32(62, 0xF800);
        break;
    }
    return bmp;
}

// The one-pass decoding of RGB565 bitmaps against expanding all words and
// loading them as a file, on whole and on cut streams.
TEST(DecodeBlockImage, SameVerdictAsExpandingThenLoading) {
    std::mt19937 rng(5);
    for (int iter = 0; iter < 120; ++iter) {
        const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 12);
        const Image picture = screenLike(w, h, static_cast<unsigned>(rng()));
        const auto stream = encodeWords(toWords(variant(picture, iter % 5)));
        for (std::size_t cut : {std::size_t{0}, std::size_t{2}, std::size_t{8}, stream.size() / 2}) {
            std::vector<std::uint8_t> payload(stream.begin(),
                                              stream.end() - static_cast<std::ptrdiff_t>(cut & ~std::size_t{1}));
            Image expected, fresh, inPlace(w, h, 0xFF000001u), wrongSize(1, 1);
            std::string error;
            Words words = referenceExpand(toWords(payload));
            const auto file = toBytes(words);
            const bool fits = static_cast<std::int64_t>(words.size()) <= capacityWords(w, h);
            const bool loads = fits && loadBmp(bytesOf(file), expected, error);
            for (Image* target : {&fresh, &inPlace, &wrongSize}) {
                const Image before = *target;
                PictureDecode r = decodeBlockImage(bytesOf(payload), 1, w, h, *target);
                ASSERT_EQ(r.ok, loads) << "iteration " << iter << " cut " << cut << ": " << r.message;
                if (loads) {
                    ASSERT_EQ(*target, expected) << "iteration " << iter << " cut " << cut;
                } else {
                    ASSERT_EQ(r.message, fits ? error : kOutputOverflowText) << "iteration " << iter;
                    ASSERT_EQ(*target, before);
                }
            }
        }
    }
}

// Drawing a payload into a picture: straight into its rows when the decoded
// picture lies inside it, through the scratch picture otherwise; always what
// decoding and then drawing gives, and nothing drawn on failure.
TEST(DrawBlockImage, SameAsDecodingThenDrawing) {
    const struct {
        const char* name;
        int x, y;
    } places[] = {
        {"at the corner", 0, 0},           {"inside", 5, 3},           {"on the right edge", 30 - 17, 4},
        {"on the bottom edge", 2, 20 - 9}, {"past the left", -4, 2},   {"past the top", 3, -5},
        {"past the right", 20, 1},         {"past the bottom", 1, 15}, {"wholly outside", 40, 40},
    };
    const Image block = screenLike(17, 9, 7);
    for (int which = 0; which < 5; ++which) {  // straight into the rows only where the rows are RGB565, word aligned
        const auto stream = encodeWords(toWords(variant(block, which)));
        for (std::int32_t kind : {1, 3}) {
            const auto payload = kind == 1 ? stream : testing::pack(stream);
            for (const auto& place : places) {
                SCOPED_TRACE(std::string(place.name) + ", variant " + std::to_string(which) + ", kind " +
                             std::to_string(kind));
                Image decoded, expected = screenLike(30, 20, 8), picture = expected, scratch;
                ASSERT_TRUE(decodeBlockImage(bytesOf(payload), kind, 17, 9, decoded).ok);
                drawImage(expected, decoded, place.x, place.y);
                const PictureDecode d =
                    drawBlockImage(bytesOf(payload), kind, 17, 9, picture, place.x, place.y, scratch);
                ASSERT_TRUE(d.ok) << d.message;
                EXPECT_EQ(picture, expected);
                EXPECT_EQ(d.width, 17);
                EXPECT_EQ(d.height, 9);

                const auto cut = std::vector<std::uint8_t>(payload.begin(), payload.end() - 8);
                const PictureDecode failed =
                    drawBlockImage(bytesOf(cut), kind, 17, 9, picture, place.x, place.y, scratch);
                EXPECT_FALSE(failed.ok);
                EXPECT_EQ(picture, expected);
            }
        }
    }
}

TEST(DecodeBlockImage, LaterDecodeIntoTheSamePictureReplacesIt) {
    const Image first = screenLike(20, 10, 1), second = screenLike(20, 10, 2), small = screenLike(3, 3, 3);
    Image target;
    ASSERT_TRUE(decodeBlockImage(bytesOf(encodeBlockImage(first, 3)), 3, 20, 10, target).ok);
    ASSERT_TRUE(decodeBlockImage(bytesOf(encodeBlockImage(second, 3)), 3, 20, 10, target).ok);
    EXPECT_EQ(target, second);
    ASSERT_TRUE(decodeBlockImage(bytesOf(encodeBlockImage(small, 3)), 3, 3, 3, target).ok);
    EXPECT_EQ(target, small);
}

}  // namespace
}  // namespace rec
