/*
 * Checks encodeJpeg and decodeJpeg against each other, and decodeJpeg against files made directly
 * with libjpeg. Generated gradients are encoded to bytes, decoded again and compared channel by
 * channel, with a small error allowed because JPEG is lossy. The last two arguments of decodeJpeg
 * are the largest width and height it accepts. On failure it returns false, gives a message
 * starting with "JPEG: " and leaves the output picture as it was, so the failure tests fill that
 * picture with a known colour first.
 */
#include "format/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace rec {
namespace {

// Callers may pass a temporary vector: it lives until the end of the full expression, so the
// pointer stays valid during the decodeJpeg call.
Bytes bytesOf(const std::vector<std::uint8_t>& v) {
    return Bytes(v.data(), v.size());
}

// Soft gradients, as JPEG likes them.
Image smooth(int w, int h) {
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Neither size may be 0. The scale stops short of 255: at width 64 the last column has
            // red 63 * 255 / 64 = 251.
            const auto r = static_cast<std::uint32_t>(x * 255 / w), g = static_cast<std::uint32_t>(y * 255 / h);
            const auto b = static_cast<std::uint32_t>((x + y) * 255 / (w + h));
            im.row(y)[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return im;
}

// The largest difference of any channel, and that the result is opaque.
int maxError(const Image& a, const Image& b) {
    int worst = 0;
    // `b` is indexed by the pixels of `a`, so it must hold at least as many.
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        EXPECT_EQ(b.pixels[i] >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(static_cast<int>(a.pixels[i] >> shift & 0xFF) -
                                             static_cast<int>(b.pixels[i] >> shift & 0xFF)));
    }
    return worst;
}

// Files our encoder does not write: grayscale, progressive, CMYK.
std::vector<std::uint8_t> writeJpeg(const Image& picture, J_COLOR_SPACE space, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and the caller frees it. `buffer` and
    // `size` hold their final values after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = space == JCS_GRAYSCALE ? 1 : 4;
    // BGRX is the byte order of a 0xAARRGGBB pixel in little-endian memory, so pixels can be
    // copied whole. JCS_RGB from the callers ends up here too.
    info.in_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : space == JCS_CMYK ? JCS_CMYK : JCS_EXT_BGRX;
    // The defaults depend on the input colour space set above, and they would overwrite quality
    // and progression if called after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * 4);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* src = picture.row(static_cast<int>(info.next_scanline));
        for (int x = 0; x < picture.width; ++x) {
            // Gray uses one byte a pixel, the green channel. For CMYK the pixel bytes go in
            // unconverted, as that file is there to be refused and its colours do not matter.
            if (space == JCS_GRAYSCALE) row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(src[x] >> 8);
            else std::memcpy(&row[4 * static_cast<std::size_t>(x)], &src[x], 4);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TEST(Jpeg, RoundTripsColourClosely) {
    const Image picture = smooth(64, 48);
    Image out;
    std::string error;
    ASSERT_TRUE(decodeJpeg(bytesOf(encodeJpeg(picture, 95)), out, error, 64, 48)) << error;
    ASSERT_EQ(out.width, 64);
    ASSERT_EQ(out.height, 48);
    EXPECT_LE(maxError(picture, out), 8);
}

TEST(Jpeg, DecodesGrayscaleAndProgressive) {
    const Image picture = smooth(40, 30);
    Image gray = picture;  // the encoder takes the green channel as the gray level
    // Multiplying by 0x010101 copies the level into three channels: 0x40 becomes 0x404040.
    for (auto& p : gray.pixels) p = 0xFF000000u | (p >> 8 & 0xFF) * 0x010101u;
    for (auto [space, progressive] : {std::pair{JCS_GRAYSCALE, false}, {JCS_GRAYSCALE, true}, {JCS_RGB, true}}) {
        Image out;
        std::string error;
        ASSERT_TRUE(decodeJpeg(bytesOf(writeJpeg(picture, space, progressive)), out, error, 40, 30)) << error;
        EXPECT_LE(maxError(space == JCS_GRAYSCALE ? gray : picture, out), 8);
        if (space == JCS_GRAYSCALE) {
            for (std::uint32_t p : out.pixels) ASSERT_EQ(p & 0xFF, p >> 16 & 0xFF);
        }
    }
}

// A file cut inside its scan still gives the whole picture, as libjpeg fills
// what is missing; a file cut in its headers does not decode.
TEST(Jpeg, CutFiles) {
    const std::vector<std::uint8_t> file = encodeJpeg(smooth(64, 48), 90);
    Image out;
    std::string error;
    // Three quarters of the file are kept, which puts the cut in the scan data.
    const std::vector<std::uint8_t> half(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * 3 / 4));
    ASSERT_TRUE(decodeJpeg(bytesOf(half), out, error, 64, 48)) << error;
    EXPECT_EQ(out.width, 64);
    const std::vector<std::uint8_t> head(file.begin(), file.begin() + 100);
    Image kept(1, 1, 0xFF00FF00u);
    EXPECT_FALSE(decodeJpeg(bytesOf(head), kept, error, 64, 48));
    EXPECT_EQ(kept, Image(1, 1, 0xFF00FF00u));
}

TEST(Jpeg, RefusedFilesLeaveThePictureAlone) {
    const std::vector<std::uint8_t> file = encodeJpeg(smooth(64, 48), 90);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int maxW, maxH;
        std::string message;
    };
    // The limits are inclusive: 64x48 decodes under 64 and 48 in the tests above, and one pixel
    // less either way refuses it. Colour space 4 in the message is libjpeg's JCS_CMYK. An empty
    // message means that just the "JPEG: " prefix is checked.
    const Case cases[] = {
        {"wider than allowed", file, 63, 48, "JPEG: size 64x48 is beyond 63x48"},
        {"higher than allowed", file, 64, 47, "JPEG: size 64x48 is beyond 64x47"},
        {"CMYK", writeJpeg(smooth(8, 8), JCS_CMYK, false), 64, 64, "JPEG: colour space 4 is not supported"},
        {"empty", {}, 64, 48, ""},
        {"not a JPEG", std::vector<std::uint8_t>(500, 0x42), 64, 48, ""},
    };
    for (const Case& c : cases) {
        Image out(2, 2, 0xFF0000FFu);
        std::string error;
        EXPECT_FALSE(decodeJpeg(bytesOf(c.file), out, error, c.maxW, c.maxH)) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(error, c.message) << c.name;
        }
        EXPECT_EQ(error.rfind("JPEG: ", 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(out, Image(2, 2, 0xFF0000FFu)) << c.name;
    }
}

}  // namespace
}  // namespace rec
