/*
 * Checks block decoding end to end: a picture is encoded, its payload is sometimes altered, and
 * the decoder must give back either the same picture or one exact message. A kind 1 payload is the
 * encoded word stream itself, while kinds 2 and 3 carry a four-byte unpacked size and then that
 * stream deflated with zlib. Expanding the words yields a bitmap file, and the expected width and
 * height set how many words it may have. A failed decode must leave the target picture as it was.
 */
#include "format/block_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "format/bmp.h"
#include "tests/format/block_codec_fixture.h"

namespace rec {
namespace {

using testing::bytesOf;
using testing::c565;
using testing::pack;
using testing::screenLike;
using testing::toBytes;
using testing::toWords;
using testing::Words;

TEST(CapacityWords, PaddedSixteenBitRowsPlusHeaderRoom) {
    struct Case {
        std::int32_t w, h;
        std::int64_t words;
    };
    // Each row takes two bytes a pixel rounded up to four, and 2560 words are added on top. For
    // 3x1 that is 6 bytes padded to 8, or 4 words, giving 2564.
    for (Case c : {Case{1024, 768, 788992}, Case{0, 0, 2560}, Case{1, 1, 2562}, Case{3, 1, 2564}, Case{2, 5, 2570},
                   Case{16384, 16384, 268438016}})
        EXPECT_EQ(capacityWords(c.w, c.h), c.words) << c.w << "x" << c.h;
}

TEST(DecodeBlockImage, RoundTripsEveryKind) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {4, 4}, {70, 9}, {129, 33}}) {
        const Image picture = screenLike(w, h, static_cast<unsigned>(w * h));
        for (std::int32_t kind : {1, 2, 3}) {
            Image out;
            PictureDecode r = decodeBlockImage(bytesOf(encodeBlockImage(picture, kind)), kind, w, h, out);
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(out, picture) << w << "x" << h << " kind " << kind;
        }
    }
}

TEST(DecodeBlockImage, KindOneIgnoresAnOddLastByte) {
    const Image picture = screenLike(7, 3, 8);
    std::vector<std::uint8_t> payload = encodeBlockImage(picture, 1);
    payload.push_back(0x99);
    Image out;
    PictureDecode r = decodeBlockImage(bytesOf(payload), 1, 7, 3, out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(out, picture);
}

TEST(DecodeBlockImage, KindsTwoAndThreeDecodeTheSamePayloadAlike) {
    const Image picture = screenLike(33, 17, 3);
    const auto payload = encodeBlockImage(picture, 2);
    Image two, three;
    ASSERT_TRUE(decodeBlockImage(bytesOf(payload), 2, 33, 17, two).ok);
    ASSERT_TRUE(decodeBlockImage(bytesOf(payload), 3, 33, 17, three).ok);
    EXPECT_EQ(two, three);
    EXPECT_EQ(two, picture);
}

TEST(DecodeBlockImage, OutputOfExactlyCapacityWordsFits) {
    const Image picture(2, 2, c565(0x0F0F));
    Words words = toWords(writeBmp565(picture));
    // Two pixels fill a 4-byte row, so the limit is 2 * 2 + 2560 = 2564 words, while the bitmap
    // has 66 + 8 bytes, or 37 words. The filler brings the output exactly to the limit.
    const std::int64_t capacity = capacityWords(2, 2);
    words.resize(static_cast<std::size_t>(capacity), 0x1111);  // words after the rows are not read
    Image out;
    PictureDecode r = decodeBlockImage(bytesOf(encodeWords(words)), 1, 2, 2, out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(out, picture);
    words.push_back(0x1111);
    r = decodeBlockImage(bytesOf(encodeWords(words)), 1, 2, 2, out);
    EXPECT_EQ(r.message, kOutputOverflowText);
}

// Replaces the size in front of the zlib stream and leaves the stream alone. The payload is a
// copy, so the caller's stays unchanged, and it must hold at least four bytes.
std::vector<std::uint8_t> withUnpackedSize(std::vector<std::uint8_t> payload, std::int32_t size) {
    std::memcpy(payload.data(), &size, 4);
    return payload;
}

TEST(DecodeBlockImage, MalformedPayloadsFailCleanly) {
    const Image picture = screenLike(8, 4, 9);
    const auto bmpStream = encodeBlockImage(picture, 1);
    const auto packed = pack(bmpStream);
    auto truncated = packed;
    truncated.resize(truncated.size() - 5);
    auto badChecksum = packed;
    // Damages the Adler-32 at the end of the stream, so the data inflates in full and only the
    // final check can fail.
    badChecksum.back() ^= 1;
    // The size says 10, and the bytes 1, 2 after it fail the zlib header check, since 0x0102 = 258
    // is not a multiple of 31.
    std::vector<std::uint8_t> notZlib{10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Six real bytes under a claimed 2147483647: the bytes that never arrive count as zeros, which
    // are literal words, so the word limit stops this one and not zlib.
    const std::vector<std::uint8_t> tinyHuge = pack(toBytes({7, 7, 7}), 0x7FFFFFFF);
    std::vector<std::uint8_t> garbage(64, 0x41);
    // One literal and a run of 65535 make 65536 words, far over the 8x4 limit of 4 * 8 + 2560 =
    // 2592.
    std::vector<std::uint8_t> tooLong = toBytes({1, 0, 0, 0xFFFF, 1});
    auto overflowingGarbage = tooLong;
    overflowingGarbage[0] = 'X';
    Words bmpWords = toWords(writeBmp565(picture));
    bmpWords.resize(bmpWords.size() - 2);
    const auto truncatedBmp = encodeWords(bmpWords);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        std::int32_t kind;
        std::string message;
    };
    const Case cases[] = {
        {"kind 0", bmpStream, 0, "image coding kind 0 is not a block codec kind"},
        {"kind 4", bmpStream, 4, "image coding kind 4 is not a block codec kind"},
        {"negative kind", bmpStream, -3, "image coding kind -3 is not a block codec kind"},
        {"kind 1, empty", {}, 1, "not a BMP file"},
        {"kind 1, one byte", {'B'}, 1, "not a BMP file"},
        {"kind 2, no unpacked size", {1, 2, 3}, 2, kInflateFailedText},
        {"kind 3, no zlib stream", {10, 0, 0, 0}, 3, kInflateFailedText},
        {"negative unpacked size", withUnpackedSize(packed, -1), 2, kInflateFailedText},
        {"truncated zlib stream", truncated, 3, kInflateFailedText},
        {"wrong checksum", badChecksum, 3, kInflateFailedText},
        {"not a zlib stream", notZlib, 2, kInflateFailedText},
        {"inflates to 2 bytes more than the size",
         withUnpackedSize(packed, static_cast<std::int32_t>(bmpStream.size()) - 2), 2, kInflateFailedText},
        {"20 bytes claiming 2 GiB", tinyHuge, 3, kOutputOverflowText},
        {"too many words", tooLong, 1, kOutputOverflowText},
        {"too many words is reported before a bad bitmap", overflowingGarbage, 1, kOutputOverflowText},
        {"not a bitmap", garbage, 1, "not a BMP file"},
        {"bitmap rows missing", truncatedBmp, 1, "BMP pixel rows need 130 bytes, the file has 126"},
    };
    for (const Case& c : cases) {
        // The 2x3 target differs from the 8x4 picture in size and content, so a resize or partial
        // write before the failure would show in the comparison.
        Image target(2, 3, 0xFF123456u);
        const Image before = target;
        PictureDecode r = decodeBlockImage(bytesOf(c.payload), c.kind, 8, 4, target);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(target, before) << c.name;
    }
    // A stream that inflates to unpackedSize + 1 bytes fits the buffer.
    Image out;
    PictureDecode r = decodeBlockImage(
        bytesOf(withUnpackedSize(packed, static_cast<std::int32_t>(bmpStream.size()) - 1)), 2, 8, 4, out);
    EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
}  // namespace rec
