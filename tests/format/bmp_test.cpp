/*
 * Checks reading BMP files into 32-bit pixels, converting RGB565 spans and writing RGB565 files. A
 * small picture and a format description go into a file builder that shares no code with the
 * loader, and the loader must return the same picture. Damaged files are made by patching or
 * cutting a good one, and must give an exact message and leave the output picture alone. Field
 * offsets count from the start of the file, so they include the 14-byte file header.
 */
#include "format/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace rec {
namespace {

Bytes bytesOf(const std::vector<std::uint8_t>& v) {
    return Bytes(v.data(), v.size());
}

// Stores the low 16 bits of v, low byte first, and ignores the rest, which lets put32 pass its
// whole value for the lower half. There is no bounds check, so at + 1 must lie inside b.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    // Uses memcpy because fields such as the one at offset 2 are not aligned for a 32-bit read.
    // The bytes are taken in host order, so the values match the file only on a little-endian
    // machine.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// How a test bitmap is stored.
struct Format {
    const char* name;
    int bits;
    // 0 is plain RGB, 3 is bitfields with three masks and 6 is bitfields with an alpha mask added.
    std::uint32_t compression = 0;
    // Red, green, blue, alpha. The alpha mask only goes into the header; no pixel value is packed
    // with it.
    std::uint32_t masks[4] = {};
    std::uint32_t headerSize = 40;
    // Stored as a negative height, which the core header's unsigned 16-bit field cannot express.
    bool topDown = false;
};

// Packs an 8-bit channel into the field of `mask`, keeping its top bits.
std::uint32_t pack(std::uint32_t value, std::uint32_t mask) {
    // __builtin_ctz and __builtin_clz are undefined for 0, so an absent channel has to leave here.
    if (mask == 0) return 0;
    // The mask must be one unbroken run of bits. For 0x07E0 shift is 5 and bits is 6, so 0x84
    // becomes 0x84 >> 2 = 0x21 and lands as 0x0420.
    const int shift = __builtin_ctz(mask), bits = 32 - __builtin_clz(mask >> shift);
    return (bits >= 8 ? value << (bits - 8) : value >> (8 - bits)) << shift;
}

// A BMP file of picture in format f, written independently of the loader.
std::vector<std::uint8_t> makeBmp(const Image& picture, const Format& f) {
    const std::size_t w = static_cast<std::size_t>(picture.width), h = static_cast<std::size_t>(picture.height);
    std::vector<std::uint32_t> palette;
    // Colours enter in order of first appearance, without alpha. More than 1 << bits distinct
    // colours would give indices too wide for their field.
    if (f.bits <= 8)
        for (std::uint32_t p : picture.pixels)
            if (std::find(palette.begin(), palette.end(), p & 0xFFFFFF) == palette.end())
                palette.push_back(p & 0xFFFFFF);
    const bool core = f.headerSize == 12;
    const std::size_t entry = core ? 3 : 4;
    const std::size_t paletteCount = f.bits <= 8 ? std::size_t{1} << f.bits : 0;
    // Separate masks follow only the 40-byte header; in V4 and V5 they lie inside the header and
    // add nothing to the offset.
    const std::size_t maskBytes = f.headerSize == 40 ? (f.compression == 3 ? 12 : f.compression == 6 ? 16 : 0) : 0;
    const std::size_t offset = 14 + f.headerSize + maskBytes + paletteCount * entry;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so
    // 16 bytes.
    const std::size_t stride = ((w * static_cast<std::size_t>(f.bits) + 31) / 32) * 4;
    std::vector<std::uint8_t> b(offset + stride * h, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, static_cast<std::uint32_t>(offset));
    put32(b, 14, f.headerSize);
    if (core) {
        put16(b, 18, static_cast<std::uint32_t>(w));
        put16(b, 20, static_cast<std::uint32_t>(h));
        put16(b, 22, 1);
        put16(b, 24, static_cast<std::uint32_t>(f.bits));
    } else {
        put32(b, 18, static_cast<std::uint32_t>(w));
        put32(b, 22,
              f.topDown ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(h)) : static_cast<std::uint32_t>(h));
        put16(b, 26, 1);
        put16(b, 28, static_cast<std::uint32_t>(f.bits));
        put32(b, 30, f.compression);
        // The masks start at 14 + 40 = 54 in both layouts. The first test covers V4 and V5, which
        // have room for all four; the second writes three for compression 3 and four for 6 behind
        // a 40-byte header.
        for (int i = 0; i < 4; ++i)
            if (f.headerSize >= 40 + 4u * (i + 1) || (maskBytes > 4u * i)) put32(b, 54 + 4 * i, f.masks[i]);
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::size_t at = 14 + f.headerSize + maskBytes + i * entry;
        b[at] = static_cast<std::uint8_t>(palette[i]);
        b[at + 1] = static_cast<std::uint8_t>(palette[i] >> 8);
        b[at + 2] = static_cast<std::uint8_t>(palette[i] >> 16);
    }
    std::uint32_t masks[3] = {f.masks[0], f.masks[1], f.masks[2]};
    // Compression 0 stores no masks and implies fixed ones, 5-5-5 for 16 bits, so the given masks
    // are replaced before packing.
    if (f.compression == 0 && f.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (f.compression == 0 && f.bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint32_t* src = picture.row(static_cast<int>(f.topDown ? y : h - 1 - y));
        const std::size_t row = offset + y * stride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t p = src[x];
            if (f.bits <= 8) {
                const auto index = static_cast<std::uint32_t>(std::find(palette.begin(), palette.end(), p & 0xFFFFFF) -
                                                              palette.begin());
                const std::size_t bit = x * static_cast<std::size_t>(f.bits);
                // The leftmost pixel takes the highest bits: with 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0. Or-ing the index in relies on the buffer starting as zeros.
                b[row + bit / 8] |= static_cast<std::uint8_t>(index << (8 - f.bits - static_cast<int>(bit % 8)));
            } else if (f.bits == 24) {
                b[row + 3 * x] = static_cast<std::uint8_t>(p);
                b[row + 3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
                b[row + 3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
            } else {
                const std::uint32_t v =
                    pack(p >> 16 & 0xFF, masks[0]) | pack(p >> 8 & 0xFF, masks[1]) | pack(p & 0xFF, masks[2]);
                if (f.bits == 16) put16(b, row + 2 * x, v);
                else put32(b, row + 4 * x, v);
            }
        }
    }
    return b;
}

// Colours whose channels are 0 or 255 survive every format unchanged.
Image primaries(int w, int h, int colours) {
    // The order matters: black and white come first, so colours = 2 suits a 1-bit file. colours
    // must be 1 to 8.
    const std::uint32_t all[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                                 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.row(y)[x] = all[(x * 3 + y * 5 + x * y) % colours];
    return im;
}

TEST(LoadBmp, EveryStoredFormat) {
    const Format formats[] = {
        {"1 bit", 1},
        {"4 bits", 4},
        {"8 bits", 8},
        {"8 bits, core header", 8, 0, {}, 12},
        {"24 bits, core header", 24, 0, {}, 12},
        {"16 bits 555", 16},
        {"16 bits RGB565", 16, 3, {0xF800, 0x07E0, 0x001F}},
        {"16 bits RGB565, top-down", 16, 3, {0xF800, 0x07E0, 0x001F}, 40, true},
        {"16 bits 444 masks", 16, 3, {0x0F00, 0x00F0, 0x000F}},
        {"16 bits BGR565 masks", 16, 3, {0x001F, 0x07E0, 0xF800}},
        {"16 bits, masks in a V4 header", 16, 3, {0xF800, 0x07E0, 0x001F}, 108},
        {"24 bits", 24},
        {"24 bits, top-down", 24, 0, {}, 40, true},
        {"32 bits", 32},
        {"32 bits, RGBX masks", 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}},
        {"32 bits, alpha bitfields", 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {"32 bits, masks in a V5 header", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124},
    };
    for (const Format& f : formats) {
        const Image picture = primaries(5, 3, f.bits == 1 ? 2 : 8);
        Image out;
        std::string error;
        ASSERT_TRUE(loadBmp(bytesOf(makeBmp(picture, f)), out, error)) << f.name << ": " << error;
        EXPECT_EQ(out, picture) << f.name;
    }
}

// Fields narrower than 8 bits are widened by repeating their bits, so the
// darkest and brightest values stay 0 and 255 and the steps are even.
TEST(LoadBmp, WidensChannelsByBitReplication) {
    struct Case {
        std::uint32_t masks[3];
        std::uint16_t pixel;
        std::uint32_t argb;
    };
    // 0x0861 under the 565 masks holds red 1, green 3 and blue 1. Five bits widen as v << 3 | v >>
    // 2, giving 8, and six bits as v << 2 | v >> 4, giving 12, hence 0xFF080C08. A 2-bit 2 repeats
    // four times to 0xAA.
    const Case cases[] = {
        {{0xF800, 0x07E0, 0x001F}, 0xF800, 0xFFFF0000}, {{0xF800, 0x07E0, 0x001F}, 0x07E0, 0xFF00FF00},
        {{0xF800, 0x07E0, 0x001F}, 0x001F, 0xFF0000FF}, {{0xF800, 0x07E0, 0x001F}, 0x0861, 0xFF080C08},
        {{0xF800, 0x07E0, 0x001F}, 0x8410, 0xFF848284}, {{0x7C00, 0x03E0, 0x001F}, 0x4210, 0xFF848484},
        {{0x0F00, 0x00F0, 0x000F}, 0x0A51, 0xFFAA5511}, {{0x0C00, 0x0300, 0x00C0}, 0x0B00, 0xFFAAFF00},
        {{0x8000, 0x4000, 0x2000}, 0xA000, 0xFFFF00FF},
    };
    for (const Case& c : cases) {
        Format f{"", 16, 3, {c.masks[0], c.masks[1], c.masks[2]}};
        std::vector<std::uint8_t> file = makeBmp(Image(1, 1), f);
        // A 1x1 file ends in one 4-byte row, two bytes of pixel and two of padding, so the pixel
        // sits at size - 4.
        put16(file, file.size() - 4, c.pixel);
        Image out;
        std::string error;
        ASSERT_TRUE(loadBmp(bytesOf(file), out, error)) << error;
        EXPECT_EQ(out.pixels[0], c.argb) << std::hex << c.pixel;
    }
}

TEST(ConvertRgb565, EveryValueAtEveryLengthMatchesOnePixel) {
    std::vector<std::uint8_t> all(2 * 65536 + 64);
    for (std::uint32_t v = 0; v < 65536; ++v) put16(all, 2 * v, v);
    std::vector<std::uint32_t> out(65536 + 32);
    convertRgb565(all.data(), out.data(), 65536);
    for (std::uint32_t v = 0; v < 65536; ++v) ASSERT_EQ(out[v], rgb565ToArgb(v)) << v;
    for (std::size_t n = 0; n <= 20; ++n) {  // short spans and their tails, at odd offsets
        std::fill(out.begin(), out.end(), 0x12345678u);
        // Writing from out + 1 leaves a sentinel on each side of the span, and the source start
        // moves on one pixel with each n. With n = 0 nothing may be written at all.
        convertRgb565(all.data() + 2 * (1000 + n), out.data() + 1, n);
        EXPECT_EQ(out[0], 0x12345678u);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(out[1 + i], rgb565ToArgb(static_cast<std::uint32_t>(1000 + n + i)));
        EXPECT_EQ(out[1 + n], 0x12345678u) << "wrote past " << n;
    }
}

TEST(WriteBmp565, IsTheRecordingsLayout) {
    Image picture(3, 2);
    // These colours fit RGB565 exactly, 0xFF848284 being what 0x8410 widens to, so loading the
    // file back can give an identical picture.
    picture.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF848284};
    const std::vector<std::uint8_t> file = writeBmp565(picture);
    ASSERT_EQ(file.size(), 66u + 2 * 8);  // 3 pixels take 6 bytes, padded to 8
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(get32(file, 2), file.size());
    EXPECT_EQ(get32(file, 10), 66u);
    EXPECT_EQ(get32(file, 14), 40u);
    EXPECT_EQ(get32(file, 18), 3u);
    EXPECT_EQ(get32(file, 22), 2u);  // positive: bottom-up
    EXPECT_EQ(get32(file, 26), 1u | 16u << 16);
    EXPECT_EQ(get32(file, 30), 3u);  // BI_BITFIELDS
    EXPECT_EQ(get32(file, 34), 16u);
    EXPECT_EQ(get32(file, 54), 0xF800u);
    EXPECT_EQ(get32(file, 58), 0x07E0u);
    EXPECT_EQ(get32(file, 62), 0x001Fu);
    const std::vector<std::uint8_t> rows(file.begin() + 66, file.end());
    const std::vector<std::uint8_t> want{0xFF, 0xFF, 0x00, 0x00, 0x10, 0x84, 0, 0,  // the bottom row first
                                         0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0};
    EXPECT_EQ(rows, want);
    Image back;
    std::string error;
    ASSERT_TRUE(loadBmp(bytesOf(file), back, error)) << error;
    EXPECT_EQ(back, picture);
}

TEST(LoadBmp, PaletteDetails) {
    std::string error;
    // An index past the palette's end is black.
    std::vector<std::uint8_t> file = makeBmp(primaries(2, 1, 2), {"", 8});
    // Only the count changes; the row offset still says 1078, so the rows are found although just
    // two entries count.
    put32(file, 46, 2);  // 2 colours used
    file[file.size() - 4] = 200;
    Image out;
    ASSERT_TRUE(loadBmp(bytesOf(file), out, error)) << error;
    EXPECT_EQ(out.pixels[0], 0xFF000000u);
    EXPECT_EQ(out.pixels[1], 0xFFFFFFFFu);
    // A row offset of 0 means the rows follow the palette.
    const Image picture = primaries(3, 2, 8);
    file = makeBmp(picture, {"", 4});
    // The colours-used field is still 0, which stands for the full 16 entries, so the rows must be
    // found at 14 + 40 + 64 = 118.
    put32(file, 10, 0);
    ASSERT_TRUE(loadBmp(bytesOf(file), out, error)) << error;
    EXPECT_EQ(out, picture);
}

TEST(LoadBmp, LastRowMayLackItsPadding) {
    const Image picture = primaries(3, 2, 8);
    std::vector<std::uint8_t> file = makeBmp(picture, {"", 24});
    // Three 24-bit pixels take 9 of the 12 row bytes, so this removes just the padding of the last
    // stored row.
    file.resize(file.size() - 3);
    Image out;
    std::string error;
    ASSERT_TRUE(loadBmp(bytesOf(file), out, error)) << error;
    EXPECT_EQ(out, picture);
}

TEST(LoadBmp, MalformedFilesFailCleanly) {
    const std::vector<std::uint8_t> good = makeBmp(primaries(4, 3, 8), {"", 8});
    const std::vector<std::uint8_t> bitfields = makeBmp(primaries(4, 3, 8), {"", 16, 3, {0xF800, 0x07E0, 0x001F}});
    auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v, int width = 4) {
        // A 4-byte write at offset 28 would also overwrite the compression field at 30, and one at
        // 0 would hit the file size.
        if (width == 2) put16(b, at, v);
        else put32(b, at, v);
        return b;
    };
    auto cut = [](std::vector<std::uint8_t> b, std::size_t size) {
        b.resize(size);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* message;
    };
    // good has 1078 bytes of headers and palette plus 3 rows of 4, 1090 in all; with the rows
    // moved to 5000 the need is 5012. A negative height is reported by its magnitude, except
    // INT_MIN, whose magnitude does not fit a signed 32-bit value.
    const Case cases[] = {
        {"empty", {}, "not a BMP file"},
        {"file header only", cut(good, 14), "BMP info header is missing"},
        {"not BM", with(good, 0, 'B' | 'A' << 8, 2), "not a BMP file"},
        {"info header size 20", with(good, 14, 20), "BMP info header size 20 is not supported"},
        {"info header size 200", with(good, 14, 200), "BMP info header size 200 is not supported"},
        {"info header cut", cut(good, 40), "BMP info header does not fit the file"},
        {"width 0", with(good, 18, 0), "BMP size 0x3 is not supported"},
        {"width -4", with(good, 18, static_cast<std::uint32_t>(-4)), "BMP size -4x3 is not supported"},
        {"width 16385", with(good, 18, 16385), "BMP size 16385x3 is not supported"},
        {"height 0", with(good, 22, 0), "BMP size 4x0 is not supported"},
        {"height 16385", with(good, 22, 16385), "BMP size 4x16385 is not supported"},
        {"height -16385", with(good, 22, static_cast<std::uint32_t>(-16385)), "BMP size 4x16385 is not supported"},
        {"height INT_MIN", with(good, 22, 0x80000000u), "BMP size 4x-2147483648 is not supported"},
        {"7 bits", with(good, 28, 7, 2), "BMP with 7 bits per pixel is not supported"},
        {"RLE8", with(good, 30, 1), "BMP compression 1 with 8 bits per pixel is not supported"},
        {"bitfields on 24 bits", with(makeBmp(primaries(4, 3, 8), {"", 24}), 30, 3),
         "BMP compression 3 with 24 bits per pixel is not supported"},
        {"masks cut", cut(bitfields, 60), "BMP colour masks do not fit the file"},
        {"palette cut", cut(good, 54 + 100), "BMP palette does not fit the file"},
        {"rows past the end", with(good, 10, 5000), "BMP pixel rows need 5012 bytes, the file has 1090"},
        {"a row missing", cut(good, good.size() - 5), "BMP pixel rows need 1090 bytes, the file has 1085"},
    };
    for (const Case& c : cases) {
        Image out(2, 2, 0xFF010203u);
        const Image before = out;
        std::string error;
        EXPECT_FALSE(loadBmp(bytesOf(c.file), out, error)) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(out, before) << c.name;
    }
}

}  // namespace
}  // namespace rec
