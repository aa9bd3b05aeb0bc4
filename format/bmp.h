#pragma once
// Windows BMP files in memory: the loader for decoded block pictures and the
// writer of the 16-bit pictures that recordings carry.
//
// The DIB part (info header, colour masks, palette, pixel rows) is shared with
// icon images, which store a DIB without the 14-byte file header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "format/byte_reader.h"
#include "format/image.h"

namespace rec {

// Largest width or height of a BMP or icon picture we decode.
inline constexpr int kMaxBmpSide = 16384;

// The pixel format of a DIB, read from its info header.
struct DibHeader {
    std::size_t headerSize = 0;  // bytes of the info header (12 for the old core header)
    std::int32_t width = 0;
    std::int32_t height = 0;             // as stored: negative for top-down rows
    int bitCount = 0;                    // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = 0;       // 0 BI_RGB, 3 BI_BITFIELDS, 6 BI_ALPHABITFIELDS
    std::uint32_t masks[4] = {};         // red, green, blue, alpha for 16 and 32 bits
    std::size_t tableEnd = 0;            // offset after the header, masks and palette
    std::vector<std::uint32_t> palette;  // 0xFFRRGGBB entries, for 1 to 8 bits

    std::size_t rowBytes() const {  // one stored row, padded to 4 bytes
        return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
    }
};

// Reads the info header that starts at dib[0], its colour masks and its palette.
// Checks the width (1 to kMaxBmpSide) and that the height is not 0; the caller
// checks the number of rows (icons store twice it) and where the rows are.
bool readDibHeader(Bytes dib, DibHeader& header, std::string& error);

// Converts one stored row of `width` pixels to 0xFFRRGGBB. `src` must hold the
// row's pixel bytes ((width * bitCount + 7) / 8 of them).
void convertDibRow(const DibHeader& header, const std::uint8_t* src, std::uint32_t* dst);

// Where a BMP file keeps its rows.
struct BmpLayout {
    DibHeader dib;
    std::size_t pixelOffset = 0;  // file offset of the first stored row
    std::size_t stride = 0;       // bytes from one stored row to the next
    int width = 0;
    int height = 0;  // rows, always positive
    bool topDown = false;

    // Opaque RGB565 16-bit pixels (masks 0xF800, 0x07E0, 0x001F).
    bool isRgb565() const;
    // The file size that holds all rows (the last row needs no padding).
    std::uint64_t rowsEnd() const;
};

// Parses the file header and the DIB header of a BMP file image. `file` must
// hold the headers, masks and palette; where the rows are is not checked.
bool readBmpHeaders(Bytes file, BmpLayout& layout, std::string& error);

// Checks that a file of fileSize bytes holds all rows of layout.
bool checkBmpRows(const BmpLayout& layout, std::uint64_t fileSize, std::string& error);

// Both of the above on a whole file.
bool readBmpLayout(Bytes file, BmpLayout& layout, std::string& error);

// Loads a BMP file image into `out` (opaque 0xFFRRGGBB pixels, rows top-down).
// On failure `out` is left as it was and `error` says why.
bool loadBmp(Bytes file, Image& out, std::string& error);

// A bottom-up 16-bit BI_BITFIELDS BMP (masks 0xF800/0x07E0/0x001F) with a
// 66-byte header part: the format of the pictures in recordings.
std::vector<std::uint8_t> writeBmp565(const Image& picture);

// One RGB565 pixel as 0xFFRRGGBB, 5 and 6 bits widened by repeating their top bits.
inline std::uint32_t rgb565ToArgb(std::uint32_t p) {
    std::uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

#if defined(__SSE2__)
namespace detail {
// rgb565ToArgb on the eight words of p: in 16-bit lanes the widening is a
// multiply-high, (r << 11) * 264 >> 16 = r << 3 | r >> 2 and
// (g << 5) * 8320 >> 16 = g << 2 | g >> 4. Returns pixels 0-3 in lo, 4-7 in hi.
inline void rgb565ToArgb8(__m128i p, __m128i& lo, __m128i& hi) {
    const __m128i widen5 = _mm_set1_epi16(264), widen6 = _mm_set1_epi16(8320);
    __m128i r = _mm_mulhi_epu16(_mm_and_si128(p, _mm_set1_epi16(static_cast<short>(0xF800))), widen5);
    __m128i g = _mm_mulhi_epu16(_mm_and_si128(p, _mm_set1_epi16(0x07E0)), widen6);
    __m128i b = _mm_mulhi_epu16(_mm_slli_epi16(p, 11), widen5);
    __m128i gb = _mm_or_si128(b, _mm_slli_epi16(g, 8));
    __m128i ar = _mm_or_si128(r, _mm_set1_epi16(static_cast<short>(0xFF00)));
    lo = _mm_unpacklo_epi16(gb, ar);
    hi = _mm_unpackhi_epi16(gb, ar);
}
}  // namespace detail
#endif

// Converts n RGB565 pixels (little-endian words at src) to 0xFFRRGGBB. Short
// spans matter as much as long ones: decoded pictures arrive in small pieces.
[[gnu::always_inline]] inline void convertRgb565(const std::uint8_t* src, std::uint32_t* dst, std::size_t n) {
#if defined(__SSE2__)
    __m128i lo, hi;
    if (n >= 8) {  // the last eight may overlap the ones before
        for (std::size_t i = 0;; i += 8) {
            if (i + 8 > n) i = n - 8;
            detail::rgb565ToArgb8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)), lo, hi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), hi);
            if (i + 8 == n) return;
        }
    }
    if (n >= 4) {
        detail::rgb565ToArgb8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)), lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lo);
        detail::rgb565ToArgb8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 2 * (n - 4))), lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), lo);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) dst[i] = rgb565ToArgb(loadU16(src + 2 * i));
}

}  // namespace rec
