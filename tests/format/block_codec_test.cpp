#include "block_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bmp.h"

namespace rec {
namespace {

using Words = std::vector<std::uint16_t>;

Bytes bytesOf(const std::vector<std::uint8_t>& v) {
    return Bytes(v.data(), v.size());
}

std::vector<std::uint8_t> toBytes(const Words& words) {
    std::vector<std::uint8_t> out(words.size() * 2);
    if (!out.empty()) std::memcpy(out.data(), words.data(), out.size());
    return out;
}

Words toWords(const std::vector<std::uint8_t>& bytes) {
    Words out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// The expansion written the plain way, one word at a time, as the oracle.
Words referenceExpand(const Words& in) {
    Words out;
    const std::size_t n = in.size();
    if (n == 0) return out;
    out.push_back(in[0]);
    std::size_t pos = 1;
    while (pos + 3 < n) {
        if (in[pos] == 0 && in[pos + 1] == 0 && in[pos + 2] != 0) {
            out.insert(out.end(), in[pos + 2], in[pos + 3]);
            pos += 4;
        } else {
            out.push_back(in[pos++]);
        }
    }
    while (pos < n) out.push_back(in[pos++]);
    return out;
}

Words expand(const Words& in, std::int64_t maxWords = 1 << 24) {
    Words out;
    const auto bytes = toBytes(in);
    EXPECT_TRUE(expandWords(bytesOf(bytes), maxWords, out));
    return out;
}

// A payload of kind 2 or 3: the unpacked size, then the zlib stream of `stream`.
std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& stream, std::int32_t unpackedSize) {
    uLongf size = compressBound(static_cast<uLong>(stream.size()));
    std::vector<std::uint8_t> out(4 + size);
    std::memcpy(out.data(), &unpackedSize, 4);
    EXPECT_EQ(compress2(out.data() + 4, &size, stream.data(), static_cast<uLong>(stream.size()), 6),
              Z_OK);
    out.resize(4 + size);
    return out;
}
std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& stream) {
    return pack(stream, static_cast<std::int32_t>(stream.size()));
}

// Colours that survive RGB565 unchanged.
std::uint32_t c565(std::uint16_t v) {
    return rgb565ToArgb(v);
}

Image screenLike(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Image im(w, h, c565(0xFFFF));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (y % 5 == 0)
                im.row(y)[x] = c565(0x001F);  // a line
            else if ((rng() & 7) == 0)
                im.row(y)[x] = c565(0x0000);  // glyph dots
            else if ((rng() & 31) == 0)
                im.row(y)[x] = c565(static_cast<std::uint16_t>(rng()));
        }
    return im;
}

TEST(CapacityWords, PaddedSixteenBitRowsPlusHeaderRoom) {
    struct Case {
        std::int32_t w, h;
        std::int64_t words;
    };
    for (Case c : {Case{1024, 768, 788992}, Case{0, 0, 2560}, Case{1, 1, 2562}, Case{3, 1, 2564},
                   Case{2, 5, 2570}, Case{16384, 16384, 268438016}})
        EXPECT_EQ(capacityWords(c.w, c.h), c.words) << c.w << "x" << c.h;
}

TEST(ExpandWords, WorkedExamples) {
    struct Case {
        const char* name;
        Words in, out;
    };
    const Case cases[] = {
        {"escape words at index 0 are literals", {0, 0, 5, 7}, {0, 0, 5, 7}},
        {"escape at index 1", {9, 0, 0, 5, 7}, {9, 7, 7, 7, 7, 7}},
        {"zero run length makes the first 0 a literal", {9, 0, 0, 0, 3, 9}, {9, 0, 9, 9, 9}},
        {"escape exactly four words before the end", {1, 2, 0, 0, 2, 3}, {1, 2, 3, 3}},
        {"escape three words before the end", {1, 2, 0, 0, 2}, {1, 2, 0, 0, 2}},
        {"escape two words before the end", {1, 2, 3, 0, 0}, {1, 2, 3, 0, 0}},
        {"empty", {}, {}},
        {"one word", {0}, {0}},
        {"two words", {0, 0}, {0, 0}},
        {"three words", {0, 0, 1}, {0, 0, 1}},
        {"four words", {5, 0, 0, 1}, {5, 0, 0, 1}},
        {"escapes back to back", {1, 0, 0, 2, 4, 0, 0, 1, 0, 6}, {1, 4, 4, 0, 6}},
        {"the repeated word may be 0", {1, 0, 0, 3, 0, 8}, {1, 0, 0, 0, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.in), c.out) << c.name;
}

TEST(ExpandWords, RunOf65535) {
    Words out = expand({1, 0, 0, 0xFFFF, 4});
    ASSERT_EQ(out.size(), 65536u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(std::count(out.begin() + 1, out.end(), 4), 65535);
}

TEST(ExpandWords, TrailingOddByteIsNotAWord) {
    std::vector<std::uint8_t> stream = toBytes({3, 0, 0, 2, 5});
    stream.push_back(0x77);
    Words out;
    ASSERT_TRUE(expandWords(bytesOf(stream), 100, out));
    EXPECT_EQ(out, (Words{3, 5, 5}));
}

TEST(ExpandWords, CapacityIsInclusive) {
    const auto stream = toBytes({1, 0, 0, 9, 2});  // ten words out
    Words out;
    EXPECT_TRUE(expandWords(bytesOf(stream), 10, out));
    EXPECT_EQ(out.size(), 10u);
    EXPECT_FALSE(expandWords(bytesOf(stream), 9, out));
    EXPECT_TRUE(out.empty());
}

// Long streams go through the decoder's 64-word windows; tokens straddle them.
TEST(ExpandWords, MatchesThePlainAlgorithmOnRandomStreams) {
    std::mt19937 rng(7);
    for (int iter = 0; iter < 3000; ++iter) {
        Words in(rng() % 300);
        for (auto& w : in) {
            const auto r = rng() % 100;
            w = static_cast<std::uint16_t>(r < 45 ? 0 : r < 99 ? 1 + rng() % 8 : rng());
        }
        ASSERT_EQ(expand(in, 1 << 30), referenceExpand(in)) << "iteration " << iter;
    }
}

TEST(EncodeWords, RoundTripsRandomStreamsWithManyZeros) {
    std::mt19937 rng(11);
    for (int iter = 0; iter < 300; ++iter) {
        Words words;
        const int pieces = static_cast<int>(rng() % 40);
        for (int p = 0; p < pieces; ++p) {
            const unsigned kind = rng() % 4;
            const std::uint16_t v =
                kind == 0 ? 0 : static_cast<std::uint16_t>(rng() % 4 == 0 ? rng() : rng() % 3);
            std::size_t len = 1 + rng() % 9;
            if (rng() % 50 == 0) len = 65530 + rng() % 12;  // around the longest run
            words.insert(words.end(), len, v);
        }
        const auto stream = encodeWords(words);
        ASSERT_EQ(referenceExpand(toWords(stream)), words) << "iteration " << iter;
    }
}

TEST(EncodeWords, UsesEscapesForRuns) {
    Words words(1000, 0x1234);
    EXPECT_EQ(encodeWords(words).size(), 2u * (1 + 4));
}

TEST(DecodeBlockImage, RoundTripsEveryKind) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {4, 4}, {70, 9}, {129, 33}}) {
        const Image picture = screenLike(w, h, static_cast<unsigned>(w * h));
        for (std::int32_t kind : {1, 2, 3}) {
            Image out;
            PictureDecode r =
                decodeBlockImage(bytesOf(encodeBlockImage(picture, kind)), kind, w, h, out);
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

// The sample recording's first picture: 1,433,898 unpacked bytes are 716,949
// words; the one extra byte the buffer has room for is not part of a word.
TEST(DecodeBlockImage, WorkingLengthIsUnpackedSizePlusOne) {
    const int w = 1024, h = 768;
    auto build = [&](int runPixels) {
        Image im(w, h);
        for (int s = 0; s < w * h; ++s)  // s counts stored (bottom-up) pixels
            im.row(h - 1 - s / w)[s % w] = s < runPixels ? c565(0x7BEF)
                                           : s % 2       ? c565(0x1234)
                                                         : c565(0x4321);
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
    const std::int64_t room =
        capacity - static_cast<std::int64_t>(referenceExpand(toWords(stream)).size());
    const auto size = static_cast<std::int32_t>(stream.size());
    Image out;
    PictureDecode r = decodeBlockImage(
        bytesOf(pack(stream, size + static_cast<std::int32_t>(2 * room) - 1)), 2, 6, 3, out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(out, picture);
    r = decodeBlockImage(bytesOf(pack(stream, size + static_cast<std::int32_t>(2 * room) + 1)), 2,
                         6, 3, out);
    EXPECT_EQ(r.message, kOutputOverflowText);
}

TEST(DecodeBlockImage, OutputOfExactlyCapacityWordsFits) {
    const Image picture(2, 2, c565(0x0F0F));
    Words words = toWords(writeBmp565(picture));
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
    badChecksum.back() ^= 1;
    std::vector<std::uint8_t> notZlib{10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> tinyHuge = pack(toBytes({7, 7, 7}), 0x7FFFFFFF);
    std::vector<std::uint8_t> garbage(64, 0x41);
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
         withUnpackedSize(packed, static_cast<std::int32_t>(bmpStream.size()) - 2), 2,
         kInflateFailedText},
        {"20 bytes claiming 2 GiB", tinyHuge, 3, kOutputOverflowText},
        {"too many words", tooLong, 1, kOutputOverflowText},
        {"too many words is reported before a bad bitmap", overflowingGarbage, 1,
         kOutputOverflowText},
        {"not a bitmap", garbage, 1, "not a BMP file"},
        {"bitmap rows missing", truncatedBmp, 1, "BMP pixel rows need 130 bytes, the file has 126"},
    };
    for (const Case& c : cases) {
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
        bytesOf(withUnpackedSize(packed, static_cast<std::int32_t>(bmpStream.size()) - 1)), 2, 8, 4,
        out);
    EXPECT_TRUE(r.ok) << r.message;
}

std::vector<std::uint8_t> deflateWith(const std::vector<std::uint8_t>& data, int level,
                                      int strategy, bool dictionary = false) {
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
            if (cut <= z.size())
                variants.emplace_back(z.begin(), z.end() - static_cast<std::ptrdiff_t>(cut));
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
            const bool zlibOk =
                uncompress(dest.data(), &destLen, z.data(), static_cast<uLong>(z.size())) == Z_OK;
            std::vector<std::uint8_t> payload(4);
            std::memcpy(payload.data(), &unpacked, 4);
            payload.insert(payload.end(), z.begin(), z.end());
            Image target;
            PictureDecode r = decodeBlockImage(bytesOf(payload), 2, 24, 12, target);
            const bool inflated = r.ok || r.message != kInflateFailedText;
            ASSERT_EQ(inflated, zlibOk)
                << "stream of " << z.size() << " bytes, unpackedSize " << unpacked;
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
                std::memcpy(bmp.data() + 66 + y * rowBytes,
                            rows.data() + (picture.height - 1 - y) * rowBytes, rowBytes);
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
        for (std::size_t cut :
             {std::size_t{0}, std::size_t{2}, std::size_t{8}, stream.size() / 2}) {
            std::vector<std::uint8_t> payload(
                stream.begin(), stream.end() - static_cast<std::ptrdiff_t>(cut & ~std::size_t{1}));
            Image expected, fresh, inPlace(w, h, 0xFF000001u), wrongSize(1, 1);
            std::string error;
            Words words = referenceExpand(toWords(payload));
            const auto file = toBytes(words);
            const bool fits = static_cast<std::int64_t>(words.size()) <= capacityWords(w, h);
            const bool loads = fits && loadBmp(bytesOf(file), expected, error);
            for (Image* target : {&fresh, &inPlace, &wrongSize}) {
                const Image before = *target;
                PictureDecode r = decodeBlockImage(bytesOf(payload), 1, w, h, *target);
                ASSERT_EQ(r.ok, loads)
                    << "iteration " << iter << " cut " << cut << ": " << r.message;
                if (loads) {
                    ASSERT_EQ(*target, expected) << "iteration " << iter << " cut " << cut;
                } else {
                    ASSERT_EQ(r.message, fits ? error : kOutputOverflowText)
                        << "iteration " << iter;
                    ASSERT_EQ(*target, before);
                }
            }
        }
    }
}

TEST(DecodeBlockImage, LaterDecodeIntoTheSamePictureReplacesIt) {
    const Image first = screenLike(20, 10, 1), second = screenLike(20, 10, 2),
                small = screenLike(3, 3, 3);
    Image target;
    ASSERT_TRUE(decodeBlockImage(bytesOf(encodeBlockImage(first, 3)), 3, 20, 10, target).ok);
    ASSERT_TRUE(decodeBlockImage(bytesOf(encodeBlockImage(second, 3)), 3, 20, 10, target).ok);
    EXPECT_EQ(target, second);
    ASSERT_TRUE(decodeBlockImage(bytesOf(encodeBlockImage(small, 3)), 3, 3, 3, target).ok);
    EXPECT_EQ(target, small);
}

}  // namespace
}  // namespace rec
