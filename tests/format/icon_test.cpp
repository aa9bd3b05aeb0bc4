#include "format/icon.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format/png.h"

namespace rec {
namespace {

Bytes bytesOf(const std::vector<std::uint8_t>& v) {
    return Bytes(v.data(), v.size());
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

constexpr std::uint32_t kClear = 0x00000000, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// An arrow cursor: black outline, white inside, transparent around it.
Image arrow(int size = 32) {
    Image im(size, size, kClear);
    for (int y = 0; y < size * 3 / 4; ++y)
        for (int x = 0; x <= y / 2; ++x)
            im.row(y)[x] = (x == 0 || x == y / 2 || y == size * 3 / 4 - 1) ? kBlack : kWhite;
    return im;
}

Image decode(const std::vector<std::uint8_t>& file) {
    Image out;
    std::string error;
    EXPECT_TRUE(decodeIcon(bytesOf(file), out, error)) << error;
    return out;
}

TEST(Icon, EveryEncodingRoundTripsACursor) {
    const Image cursor = arrow();
    for (IconEncoding e : {IconEncoding::Bmp1, IconEncoding::Bmp4, IconEncoding::Bmp8, IconEncoding::Bmp24,
                           IconEncoding::Bmp32, IconEncoding::Png})
        EXPECT_EQ(decode(encodeIcon(cursor, e)), cursor) << static_cast<int>(e);
}

// Recordings carry 32 x 32 cursors of 766 bytes: 4 bits with a 16-colour palette.
TEST(Icon, FourBitCursorHasTheRecordingsSize) {
    EXPECT_EQ(encodeIcon(arrow(), IconEncoding::Bmp4).size(), 766u);
}

TEST(Icon, ThirtyTwoBitsKeepAlpha) {
    Image shadow = arrow(16);
    shadow.row(15)[15] = 0x80102030;  // half transparent
    shadow.row(14)[15] = 0x02FFFFFF;  // nearly transparent
    EXPECT_EQ(decode(encodeIcon(shadow, IconEncoding::Bmp32)), shadow);
    EXPECT_EQ(decode(encodeIcon(shadow, IconEncoding::Png)), shadow);
    // An alpha of 1 in a file would read as an inverting pixel: it comes out as 2.
    std::vector<std::uint8_t> faint = encodeIcon(shadow, IconEncoding::Bmp32);
    faint[22 + 40 + 16 * 4 + 15 * 4 + 3] = 1;  // row 14 is stored second
    EXPECT_EQ(decode(faint), shadow);
    Image faintPng = shadow;
    faintPng.row(14)[15] = 0x01FFFFFF;
    EXPECT_EQ(decode(encodeIcon(faintPng, IconEncoding::Png)), shadow);
    // The other encodings have a mask only: alpha below 128 is transparent.
    Image masked = shadow;
    masked.row(15)[15] = 0xFF102030;
    masked.row(14)[15] = kClear;
    EXPECT_EQ(decode(encodeIcon(shadow, IconEncoding::Bmp24)), masked);
}

// A 32-bit image whose alpha bytes are all 0 takes its transparency from the
// AND mask; a set mask bit over a colour inverts the screen there.
TEST(Icon, MaskDecidesWithoutAlpha) {
    Image picture(8, 2, kBlack);
    picture.row(0)[0] = kClear;
    picture.row(0)[1] = 0xFF123456;
    std::vector<std::uint8_t> file = encodeIcon(picture, IconEncoding::Bmp32);
    const std::size_t colours = 22 + 40, mask = colours + 8 * 2 * 4;
    for (std::size_t i = 0; i < 16; ++i) file[colours + 4 * i + 3] = 0;  // no alpha at all
    EXPECT_EQ(decode(file), picture);                                    // the mask bit over black is transparent
    file[mask + 4] |= 0x40;  // top row (stored last), pixel 1: mask over a colour
    EXPECT_EQ(decode(file).row(0)[1], invertingPixel(0x123456));
}

// The I-beam: white pixels under a set mask bit invert the screen, so the
// cursor shows light over dark and dark over light; its black outline stays
// black and the rest leaves the screen as it is.
TEST(Icon, InvertingPixelsXorTheScreen) {
    Image beam(4, 4, kClear);
    for (int y = 0; y < 4; ++y) beam.row(y)[1] = invertingPixel(0xFFFFFF);
    beam.row(0)[0] = kBlack;
    for (IconEncoding e : {IconEncoding::Bmp1, IconEncoding::Bmp4, IconEncoding::Bmp8, IconEncoding::Bmp24}) {
        SCOPED_TRACE(static_cast<int>(e));
        const Image decoded = decode(encodeIcon(beam, e));
        EXPECT_EQ(decoded, beam);
        for (std::uint32_t screen : {0xFF202020u, 0xFFF0E0D0u}) {
            Image picture(6, 6, screen);
            drawImageBlended(picture, decoded, 1, 1);
            EXPECT_EQ(picture.at(2, 1), screen ^ 0xFFFFFFu);
            EXPECT_EQ(picture.at(2, 4), screen ^ 0xFFFFFFu);
            EXPECT_EQ(picture.at(1, 1), kBlack);
            EXPECT_EQ(picture.at(3, 2), screen);
            EXPECT_EQ(picture.at(0, 0), screen);
        }
    }
    // With alpha, 32-bit images cannot invert: such pixels are left out.
    EXPECT_EQ(decode(encodeIcon(beam, IconEncoding::Bmp32)).at(1, 2), kClear);
}

TEST(Icon, PaletteKeepsTheMostFrequentColours) {
    Image picture(40, 1);
    for (int x = 0; x < 40; ++x)
        picture.row(0)[x] = x < 20 ? 0xFF00FF00 : x < 32 ? 0xFFFF0000 : 0xFF003000u + static_cast<std::uint32_t>(x);
    const Image out = decode(encodeIcon(picture, IconEncoding::Bmp1));
    EXPECT_EQ(out.row(0)[0], 0xFF00FF00u);  // the two most frequent colours stay
    EXPECT_EQ(out.row(0)[20], 0xFFFF0000u);
    EXPECT_EQ(out.row(0)[39], 0xFF00FF00u);  // dark green goes to the nearer of the two
}

TEST(Icon, TakesTheFirstOfSeveralImagesAndAcceptsCursors) {
    const std::vector<std::uint8_t> small = encodeIcon(arrow(16), IconEncoding::Bmp4);
    const std::vector<std::uint8_t> large = encodeIcon(arrow(32), IconEncoding::Bmp32);
    std::vector<std::uint8_t> file(6 + 2 * 16);
    file[2] = 2;  // a cursor file
    file[4] = 2;
    std::memcpy(file.data() + 6, small.data() + 6, 16);
    std::memcpy(file.data() + 22, large.data() + 6, 16);
    put32(file, 6 + 12, static_cast<std::uint32_t>(file.size()));
    put32(file, 22 + 12, static_cast<std::uint32_t>(file.size() + small.size() - 22));
    file.insert(file.end(), small.begin() + 22, small.end());
    file.insert(file.end(), large.begin() + 22, large.end());
    EXPECT_EQ(decode(file), arrow(16));
}

TEST(Icon, MalformedFilesFailCleanly) {
    const std::vector<std::uint8_t> good = encodeIcon(arrow(), IconEncoding::Bmp4);
    auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        put32(b, at, v);
        return b;
    };
    auto cut = [](std::vector<std::uint8_t> b, std::size_t size) {
        b.resize(size);
        return b;
    };
    std::vector<std::uint8_t> badPng = encodeIcon(arrow(), IconEncoding::Png);
    badPng[22 + 28] ^= 0xFF;  // the PNG header chunk's checksum
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "not an icon file"},
        {"directory cut", cut(good, 21), "not an icon file"},
        {"type 3", with(good, 0, 3u << 16), "not an icon file"},
        {"no images", with(good, 4, 0), "not an icon file"},
        {"image past the end", with(good, 18, 1000), "icon image does not fit the file"},
        {"image size past the end", with(good, 14, 767), "icon image does not fit the file"},
        {"mask cut", with(cut(good, 700), 14, 700 - 22), "icon AND mask does not fit the file"},
        {"colour rows cut", with(cut(good, 300), 14, 300 - 22), "icon colour rows do not fit the file"},
        {"odd header", with(good, 22, 7), "BMP info header size 7 is not supported"},
        {"height 1", with(good, 22 + 8, 1), "icon image height 1 is not supported"},
        {"larger than a cursor", encodeIcon(Image(300, 20, kWhite), IconEncoding::Bmp32),
         "icon image of 300 x 20 pixels is larger than 256 x 256"},
        {"PNG larger than a cursor", encodeIcon(Image(20, 257, kWhite), IconEncoding::Png),
         "icon image of 20 x 257 pixels is larger than 256 x 256"},
    };
    for (const Case& c : cases) {
        Image out(1, 1, kWhite);
        std::string error;
        EXPECT_FALSE(decodeIcon(bytesOf(c.file), out, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(out, Image(1, 1, kWhite)) << c.name;
    }
    Image out;
    std::string error;
    EXPECT_FALSE(decodeIcon(bytesOf(badPng), out, error));
    EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
}

// --- PNG ---------------------------------------------------------------

TEST(Png, RoundTripsStraightAlpha) {
    std::mt19937 rng(1);
    Image picture(37, 23);
    for (auto& p : picture.pixels) p = static_cast<std::uint32_t>(rng());
    const std::vector<std::uint8_t> file = encodePng(picture);
    Image out;
    std::string error;
    ASSERT_TRUE(decodePng(bytesOf(file), out, error)) << error;
    EXPECT_EQ(out, picture);
}

// Rewrites the size in a PNG's header chunk, with its CRC.
std::vector<std::uint8_t> withPngSize(std::vector<std::uint8_t> file, std::uint32_t w, std::uint32_t h) {
    auto be = [&file](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    be(16, w);
    be(20, h);
    be(29, static_cast<std::uint32_t>(crc32(0, file.data() + 12, 17)));
    return file;
}

TEST(Png, RefusesSizesBeforeAllocating) {
    const std::vector<std::uint8_t> file = encodePng(Image(4, 4, kWhite));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::string message;
    };
    const Case cases[] = {
        {"wider than 16384", withPngSize(file, 16385, 1), "PNG size 16385x1 is not supported"},
        {"more than 64M pixels", withPngSize(file, 16384, 4097), "PNG size 16384x4097 is not supported"},
        {"far more pixels than data", withPngSize(file, 8000, 8000),
         "PNG size 8000x8000 does not fit " + std::to_string(file.size()) + " bytes"},
    };
    for (const Case& c : cases) {
        Image out;
        std::string error;
        EXPECT_FALSE(decodePng(bytesOf(c.file), out, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}

TEST(Png, DamagedFilesFail) {
    const std::vector<std::uint8_t> file = encodePng(arrow());
    std::vector<std::vector<std::uint8_t>> damaged{{}, {0x89, 'P', 'N', 'G'}};
    damaged.emplace_back(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    auto badCrc = file;
    badCrc[100] ^= 1;  // inside the image data
    damaged.push_back(badCrc);
    for (const auto& d : damaged) {
        Image out(1, 1, kWhite);
        std::string error;
        EXPECT_FALSE(decodePng(bytesOf(d), out, error)) << d.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(out, Image(1, 1, kWhite));
    }
}

}  // namespace
}  // namespace rec
