/*
 * Turns uncompressed bitmaps held in memory into opaque 32-bit pixels and writes pictures back as
 * RGB565 bitmaps. Reading runs in stages: headers, masks and palette are checked into a layout,
 * the end of the layout's last row is checked against the file size, and only then are rows
 * converted. The row conversion checks no bounds itself, so this order must hold. The block codec
 * calls the first two stages separately, because at that point it has only the leading words and a
 * computed output size. A stage that fails returns false and leaves its message in error.
 */
#include "format/bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rec {
namespace {

constexpr std::uint32_t kBiRgb = 0;
// Compression 3 brings three colour masks, compression 6 a fourth one for alpha.
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
// Offsets in a DibHeader count from the info header, so this is added to turn them into file
// offsets.
constexpr std::size_t kFileHeaderSize = 14;

// Where one colour channel sits in a pixel value; wider channels keep their top 8 bits.
struct Channel {
    unsigned shift = 0;
    unsigned bits = 0;  // 0 to 8
};

// For 0xF800 this gives shift 11 and 5 bits; for the ten-bit mask 0x3FF00000, shift 20 becomes 22
// so that the low two bits drop out. The width runs from the lowest to the highest set bit, gaps
// included.
Channel channelOf(std::uint32_t mask) {
    if (mask == 0) return {};
    unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
    unsigned bits = static_cast<unsigned>(std::bit_width(mask >> shift));
    if (bits > 8) {
        shift += bits - 8;
        bits = 8;
    }
    return {shift, bits};
}

// The channel's value widened to 8 bits by repeating its bit pattern (5 bits
// abcde become abcdeabc), so that full intensity stays 255.
std::uint32_t channelValue(std::uint32_t pixel, Channel c) {
    if (c.bits == 0) return 0;
    std::uint32_t x = ((pixel >> c.shift) & ((1u << c.bits) - 1)) << (8 - c.bits);
    // The filled part doubles with each pass: one set bit goes 0x80, 0xC0, 0xF0, 0xFF. Five bits
    // need a single pass: 22 is shifted to 176, then 176 | 5 gives 181.
    for (unsigned s = c.bits; s < 8; s *= 2) x |= x >> s;
    return x;
}

// Handles any masks, at the cost of a shift and widening per channel. A fourth mask is not
// consulted: alpha is set to 255.
void convertBitfields(const DibHeader& h, const std::uint8_t* src, std::uint32_t* dst) {
    const Channel r = channelOf(h.masks[0]), g = channelOf(h.masks[1]), b = channelOf(h.masks[2]);
    const std::size_t n = static_cast<std::size_t>(h.width);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t p = h.bitCount == 16 ? loadU16(src + 2 * i) : loadU32(src + 4 * i);
        dst[i] = 0xFF000000u | channelValue(p, r) << 16 | channelValue(p, g) << 8 | channelValue(p, b);
    }
}

void convertIndexed(const DibHeader& h, const std::uint8_t* src, std::uint32_t* dst) {
    const int bits = h.bitCount;
    const unsigned perByte = 8u / static_cast<unsigned>(bits);
    const unsigned valueMask = (1u << bits) - 1;
    const std::size_t count = h.palette.size();
    const std::size_t n = static_cast<std::size_t>(h.width);
    for (std::size_t i = 0; i < n; ++i) {
        // The leftmost pixel sits in the highest bits of its byte: with 4 bits, pixel 0 is shifted
        // by 4 and pixel 1 by 0.
        unsigned shift = static_cast<unsigned>(bits) * (perByte - 1 - static_cast<unsigned>(i % perByte));
        unsigned index = (src[i / perByte] >> shift) & valueMask;
        dst[i] = index < count ? h.palette[index] : 0xFF000000u;  // no such entry: black
    }
}

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace

// Fills h step by step, so after a failure it may be partly set and must not be used. The sign of
// the height is kept for the caller, which also limits its magnitude.
bool readDibHeader(Bytes dib, DibHeader& h, std::string& error) {
    h = DibHeader{};
    if (dib.size() < 4) return fail(error, "BMP info header is missing");
    const std::uint32_t headerSize = loadU32(dib.data());
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124))
        return fail(error, "BMP info header size " + std::to_string(headerSize) + " is not supported");
    // From here on the fixed fields read below lie inside dib, whichever header size was accepted.
    if (headerSize > dib.size()) return fail(error, "BMP info header does not fit the file");
    h.headerSize = headerSize;
    const std::uint8_t* p = dib.data();
    std::uint32_t colorsUsed = 0;
    std::size_t entrySize = 4;
    if (headerSize == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
        h.width = loadU16(p + 4);
        h.height = loadU16(p + 6);
        h.bitCount = loadU16(p + 10);
        entrySize = 3;
    } else {
        h.width = loadI32(p + 4);
        h.height = loadI32(p + 8);
        h.bitCount = loadU16(p + 14);
        h.compression = loadU32(p + 16);
        colorsUsed = loadU32(p + 32);
    }
    if (h.width < 1 || h.width > kMaxBmpSide || h.height == 0 || h.height == INT32_MIN)
        return fail(error,
                    "BMP size " + std::to_string(h.width) + "x" + std::to_string(h.height) + " is not supported");
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return fail(error, "BMP with " + std::to_string(h.bitCount) + " bits per pixel is not supported");
    }
    const bool bitfields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    if (!(h.compression == kBiRgb || (bitfields && (h.bitCount == 16 || h.bitCount == 32))))
        return fail(error, "BMP compression " + std::to_string(h.compression) + " with " + std::to_string(h.bitCount) +
                               " bits per pixel is not supported");

    std::size_t tableStart = headerSize;
    if (bitfields) {
        // Headers of 52 bytes and more hold the masks; a 40-byte header is followed by them.
        const std::size_t count = h.compression == kBiAlphaBitfields ? 4 : 3;
        // Both layouts put the masks at offset 40: inside a longer header, or right behind a
        // 40-byte one. Only the second moves the palette start, to 52 or 56.
        std::size_t at = 40;
        if (headerSize == 40) {
            tableStart = 40 + 4 * count;
            if (tableStart > dib.size()) return fail(error, "BMP colour masks do not fit the file");
        } else if (headerSize < 40 + 4 * count) {
            return fail(error, "BMP info header is too short for its colour masks");
        }
        for (std::size_t i = 0; i < count; ++i) h.masks[i] = loadU32(p + at + 4 * i);
    } else if (h.bitCount == 16) {
        // Without masks a 16-bit pixel is 5-5-5, so such a bitmap never counts as RGB565.
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bitCount == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }

    h.tableEnd = tableStart;
    if (h.bitCount <= 8) {
        const std::uint32_t full = 1u << h.bitCount;
        // A count of 0 or one beyond the pixel range means a full palette: at 8 bits, 16 stays 16
        // but 300 becomes 256.
        const std::uint32_t count = colorsUsed != 0 && colorsUsed < full ? colorsUsed : full;
        // The subtraction cannot wrap, since tableStart was already found to be within dib.
        if (count * entrySize > dib.size() - tableStart) return fail(error, "BMP palette does not fit the file");
        h.palette.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = p + tableStart + i * entrySize;
            h.palette[i] = 0xFF000000u | std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0];
        }
        h.tableEnd += count * entrySize;
    }
    return true;
}

// src must hold the row's pixel bytes and dst must have room for h.width pixels. Masks without a
// quick path below fall through to convertBitfields.
void convertDibRow(const DibHeader& h, const std::uint8_t* src, std::uint32_t* dst) {
    const std::size_t n = static_cast<std::size_t>(h.width);
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8: convertIndexed(h, src, dst); return;
    case 24:
        for (std::size_t i = 0; i < n; ++i, src += 3)
            dst[i] = 0xFF000000u | std::uint32_t{src[2]} << 16 | std::uint32_t{src[1]} << 8 | src[0];
        return;
    case 16:
        if (h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F) {
            convertRgb565(src, dst, n);
            return;
        }
        break;
    case 32:
        if (h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF) {
            // The OR forces alpha to 255 whatever the stored top byte holds.
            for (std::size_t i = 0; i < n; ++i) dst[i] = 0xFF000000u | loadU32(src + 4 * i);
            return;
        }
        break;
    }
    convertBitfields(h, src, dst);
}

bool BmpLayout::isRgb565() const {
    return dib.bitCount == 16 && dib.masks[0] == 0xF800 && dib.masks[1] == 0x07E0 && dib.masks[2] == 0x001F;
}

// The last row counts without its padding, so a file may end right after its final pixel. With
// offset 66, width 3, 16 bits, stride 8 and two rows, the end is 66 + 8 + 6 = 80. Height must be
// at least 1.
std::uint64_t BmpLayout::rowsEnd() const {
    const std::uint64_t lastRow =
        (std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<unsigned>(dib.bitCount) + 7) / 8;
    return std::uint64_t{pixelOffset} + std::uint64_t{stride} * static_cast<unsigned>(height - 1) + lastRow;
}

// Needs only the bytes up to the end of the masks or palette, and does not check that the rows are
// present. layout is assigned only on success.
bool readBmpHeaders(Bytes file, BmpLayout& layout, std::string& error) {
    if (file.size() < kFileHeaderSize || file[0] != 'B' || file[1] != 'M') return fail(error, "not a BMP file");
    BmpLayout l;
    if (!readDibHeader(file.subspan(kFileHeaderSize), l.dib, error)) return false;
    // Widened before negating, so that the magnitude is computed without overflow.
    const std::int64_t rows = l.dib.height < 0 ? -std::int64_t{l.dib.height} : l.dib.height;
    if (rows > kMaxBmpSide)
        return fail(error,
                    "BMP size " + std::to_string(l.dib.width) + "x" + std::to_string(rows) + " is not supported");
    l.width = l.dib.width;
    l.height = static_cast<int>(rows);
    l.topDown = l.dib.height < 0;
    // An offset of 0 (some writers leave it so) means the rows follow the palette.
    const std::uint32_t offBits = loadU32(file.data() + 10);
    // For a 40-byte header with 256 palette entries, the fallback is 14 + 40 + 1024 = 1078.
    l.pixelOffset = offBits != 0 ? offBits : kFileHeaderSize + l.dib.tableEnd;
    l.stride = l.dib.rowBytes();
    layout = std::move(l);
    return true;
}

// fileSize is passed as a number so that the check also works for a file that has not been
// expanded yet. Rows ending exactly at fileSize pass.
bool checkBmpRows(const BmpLayout& layout, std::uint64_t fileSize, std::string& error) {
    const std::uint64_t end = layout.rowsEnd();
    if (end <= fileSize) return true;
    return fail(error,
                "BMP pixel rows need " + std::to_string(end) + " bytes, the file has " + std::to_string(fileSize));
}

bool readBmpLayout(Bytes file, BmpLayout& layout, std::string& error) {
    BmpLayout l;
    if (!readBmpHeaders(file, l, error) || !checkBmpRows(l, file.size(), error)) return false;
    layout = std::move(l);
    return true;
}

// On failure out keeps its old picture, because it is first touched after all checks.
bool loadBmp(Bytes file, Image& out, std::string& error) {
    BmpLayout l;
    if (!readBmpLayout(file, l, error)) return false;
    // Nothing can fail from here on, so the rows go straight into `out`.
    out.width = l.width;
    out.height = l.height;
    out.pixels.resize(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height));
    for (int y = 0; y < l.height; ++y) {
        // out is top-down: in a bottom-up file of three rows, y = 0 reads stored row 2.
        const std::size_t stored = static_cast<std::size_t>(l.topDown ? y : l.height - 1 - y);
        convertDibRow(l.dib, file.data() + l.pixelOffset + stored * l.stride, out.row(y));
    }
    return true;
}

// Negative sizes count as 0, which yields a file of just the 66 header bytes.
std::vector<std::uint8_t> writeBmp565(const Image& picture) {
    const std::uint32_t w = static_cast<std::uint32_t>(std::max(picture.width, 0));
    const std::uint32_t h = static_cast<std::uint32_t>(std::max(picture.height, 0));
    // Rows are padded to 4 bytes: three pixels take 6 bytes and get a rowBytes of 8.
    const std::uint32_t rowBytes = ((w * 16 + 31) / 32) * 4;
    const std::uint32_t headerSize = 14 + 40 + 12;
    // The zero fill supplies the row padding and the header fields not set below.
    std::vector<std::uint8_t> file(headerSize + std::size_t{rowBytes} * h, 0);
    std::uint8_t* p = file.data();
    p[0] = 'B', p[1] = 'M';
    putU32(p + 2, static_cast<std::uint32_t>(file.size()));
    putU32(p + 10, headerSize);
    putU32(p + 14, 40);
    putU32(p + 18, w);
    putU32(p + 22, h);  // positive: rows bottom-up
    putU16(p + 26, 1);
    putU16(p + 28, 16);
    putU32(p + 30, kBiBitfields);
    putU32(p + 34, rowBytes * h);
    // The masks start at 14 + 40 = 54, directly behind the 40-byte info header, where
    // readDibHeader looks for them.
    putU32(p + 54, 0xF800);
    putU32(p + 58, 0x07E0);
    putU32(p + 62, 0x001F);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t* src = picture.row(static_cast<int>(h - 1 - y));
        std::uint8_t* dst = p + headerSize + std::size_t{y} * rowBytes;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t c = src[x];
            // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha. The loss is
            // permanent: red 180 and 181 both become 22.
            putU16(dst + 2 * x, (c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
        }
    }
    return file;
}

}  // namespace rec
