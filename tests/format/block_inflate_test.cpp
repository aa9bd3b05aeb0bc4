// The zlib layer of block codec kinds 2 and 3: the unpacked size and the verdict on the stream.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "format/block_codec.h"
#include "tests/format/block_codec_fixture.h"

namespace rec {
namespace {

using testing::bytesOf;
using testing::c565;
using testing::pack;
using testing::referenceExpand;
using testing::screenLike;
using testing::toWords;

// The sample recording's first picture: 1,433,898 unpacked bytes are 716,949
// words; the one extra byte the buffer has room for is not part of a word.
TEST(DecodeBlockImage, WorkingLengthIsUnpackedSizePlusOne) {
    const int w = 1024, h = 768;
    auto build = [&](int runPixels) {
        Image im(w, h);
        for (int s = 0; s < w * h; ++s)  // s counts stored (bottom-up) pixels
            im.row(h - 1 - s / w)[s % w] = s < runPixels ? c565(0x7BEF) : s % 2 ? c565(0x1234) : c565(0x4321);
        return im;
    };
    const int firstGuess = 70000;
    const std::size_t guessWords = encodeBlockImage(build(firstGuess), 1).size() / 2;
    const Image picture = build(firstGuess + static_cast<int>(guessWords) - 716949);
    std::vector<std::uint8_t> stream = encodeBlockImage(picture, 1);
    ASSERT_EQ(stream.size(), 1433898u);
    EXPECT_EQ(capacityWords(w, h), 788992);

    Image out;
    PictureDecode r = decodeBlockImage(bytesOf(pack(stream)), 3, w, h, out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(out, picture);

    stream.push_back(0xAB);  // inflates to unpackedSize + 1: still fits, and is no word
    Image out2;
    r = decodeBlockImage(bytesOf(pack(stream, 1433898)), 3, w, h, out2);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(out2, picture);

    stream.push_back(0xCD);  // unpackedSize + 2: more than the buffer holds
    r = decodeBlockImage(bytesOf(pack(stream, 1433898)), 3, w, h, out2);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kInflateFailedText);
}

// A stream that inflates to less than unpackedSize leaves zeros behind it, which
// are literal zero words after the picture.
TEST(DecodeBlockImage, MissingUnpackedBytesAreZeros) {
    const Image picture = screenLike(6, 3, 5);
    const auto stream = encodeBlockImage(picture, 1);
    const std::int64_t capacity = capacityWords(6, 3);
    const std::int64_t room = capacity - static_cast<std::int64_t>(referenceExpand(toWords(stream)).size());
    const auto size = static_cast<std::int32_t>(stream.size());
    Image out;
    PictureDecode r =
        decodeBlockImage(bytesOf(pack(stream, size + static_cast<std::int32_t>(2 * room) - 1)), 2, 6, 3, out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(out, picture);
    r = decodeBlockImage(bytesOf(pack(stream, size + static_cast<std::int32_t>(2 * room) + 1)), 2, 6, 3, out);
    EXPECT_EQ(r.message, kOutputOverflowText);
}

std::vector<std::uint8_t> deflateWith(const std::vector<std::uint8_t>& data, int level, int strategy,
                                      bool dictionary = false) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    if (dictionary) deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>("BM"), 2);
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The zlib layer accepts and refuses exactly what uncompress() does with a buffer
// of unpackedSize + 1 bytes: truncated streams, bytes after the stream, streams
// one byte too long or an exact fit, corrupt bytes anywhere, stored, fixed and
// dynamic last blocks, a preset dictionary.
TEST(DecodeBlockImage, InflateVerdictIsUncompressVerdict) {
    const auto bitmap = encodeBlockImage(screenLike(24, 12, 4), 1);
    std::vector<std::vector<std::uint8_t>> streams;
    for (auto [level, strategy] : {std::pair{0, Z_DEFAULT_STRATEGY},
                                   {1, Z_DEFAULT_STRATEGY},
                                   {6, Z_DEFAULT_STRATEGY},
                                   {9, Z_FILTERED},
                                   {6, Z_HUFFMAN_ONLY},
                                   {6, Z_RLE},
                                   {6, Z_FIXED}})
        streams.push_back(deflateWith(bitmap, level, strategy));
    streams.push_back(deflateWith(bitmap, 6, Z_DEFAULT_STRATEGY, true));
    streams.push_back(deflateWith({}, 6, Z_DEFAULT_STRATEGY));

    std::mt19937 rng(3);
    std::vector<std::vector<std::uint8_t>> variants;
    for (const auto& z : streams) {
        variants.push_back(z);
        auto longer = z;
        longer.insert(longer.end(), {0x00, 0xFF, 0x13});
        variants.push_back(longer);
        for (std::size_t cut : {1, 2, 3, 4, 5, 6, 9}) {
            if (cut <= z.size()) variants.emplace_back(z.begin(), z.end() - static_cast<std::ptrdiff_t>(cut));
        }
        variants.emplace_back(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2));
        for (int flip = 0; flip < 40; ++flip) {
            auto bad = z;
            bad[rng() % bad.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
            variants.push_back(bad);
        }
    }
    const auto size = static_cast<std::int32_t>(bitmap.size());
    int accepted = 0, refused = 0;
    for (const auto& z : variants) {
        for (std::int32_t unpacked : {0, size - 2, size - 1, size, size + 1, size + 300}) {
            std::vector<std::uint8_t> dest(static_cast<std::size_t>(unpacked) + 1);
            uLongf destLen = static_cast<uLongf>(dest.size());
            const bool zlibOk = uncompress(dest.data(), &destLen, z.data(), static_cast<uLong>(z.size())) == Z_OK;
            std::vector<std::uint8_t> payload(4);
            std::memcpy(payload.data(), &unpacked, 4);
            payload.insert(payload.end(), z.begin(), z.end());
            Image target;
            PictureDecode r = decodeBlockImage(bytesOf(payload), 2, 24, 12, target);
            const bool inflated = r.ok || r.message != kInflateFailedText;
            ASSERT_EQ(inflated, zlibOk) << "stream of " << z.size() << " bytes, unpackedSize " << unpacked;
            (zlibOk ? accepted : refused)++;
        }
    }
    EXPECT_GT(accepted, 50);  // the table holds both outcomes in number
    EXPECT_GT(refused, 500);
}

TEST(DecodeBlockImage, TrailingBytesAfterTheZlibStreamAreIgnored) {
    const Image picture = screenLike(5, 5, 1);
    auto payload = encodeBlockImage(picture, 2);
    payload.insert(payload.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Image out;
    ASSERT_TRUE(decodeBlockImage(bytesOf(payload), 2, 5, 5, out).ok);
    EXPECT_EQ(out, picture);
}

}  // namespace
}  // namespace rec
