// Writing icon and cursor files: our own writer's cursors, PNG or BMP-based
// images of 1 to 32 bits.
#include <algorithm>
#include <cstring>
#include <map>

#include "format/bmp.h"
#include "format/icon.h"
#include "format/png.h"

namespace rec {
namespace {

// The palette of a picture for `bits` bits per pixel: black first when some
// pixels are transparent (they need black under a set mask bit), then the most
// frequent opaque colours.
std::vector<std::uint32_t> paletteOf(const Image& picture, int bits) {
    // Keyed by colour without alpha, so iteration is in ascending colour order and the stable sort
    // below breaks ties in favour of the lower value.
    std::map<std::uint32_t, std::size_t> counts;
    bool transparent = false;
    for (std::uint32_t p : picture.pixels) {
        // Inverting pixels are counted with the opaque ones, because their colour is stored too.
        if (p >> 24 < 128 && p >> 24 != kInvertAlpha) transparent = true;
        else ++counts[p & 0xFFFFFFu];
    }
    std::vector<std::pair<std::size_t, std::uint32_t>> byCount;
    for (auto [colour, n] : counts) byCount.emplace_back(n, colour);
    std::stable_sort(byCount.begin(), byCount.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::uint32_t> palette;
    if (transparent) palette.push_back(0);
    // The reserved black takes one of these places: at 1 bit, a picture with transparent pixels
    // has room for just one more colour.
    const std::size_t room = std::size_t{1} << bits;
    for (auto [n, colour] : byCount) {
        if (palette.size() == room) break;
        // The counted colours are distinct, so this lookup matters for black alone, which may
        // already stand at index 0 for transparency.
        if (std::find(palette.begin(), palette.end(), colour) == palette.end()) palette.push_back(colour);
    }
    return palette;
}

// Picks the entry with the smallest sum of squared differences over the three colour bytes. An
// exact match has distance 0 and therefore wins; on a tie the lower index stays.
std::size_t nearestIndex(const std::vector<std::uint32_t>& palette, std::uint32_t colour) {
    std::size_t best = 0;
    std::int64_t bestDistance = INT64_MAX;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::int64_t d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int64_t a = colour >> shift & 0xFF, b = palette[i] >> shift & 0xFF;
            d += (a - b) * (a - b);
        }
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// The DIB of a BMP-based icon image: info header, palette, colour rows, AND mask.
std::vector<std::uint8_t> iconDib(const Image& picture, int bits, std::size_t& colours) {
    const std::size_t w = static_cast<std::size_t>(picture.width);
    const std::size_t h = static_cast<std::size_t>(picture.height);
    // Rows are padded to whole 32-bit units: 17 pixels at 4 bits are 68 bits, which round up to 3
    // units or 12 bytes.
    const std::size_t stride = ((w * static_cast<std::size_t>(bits) + 31) / 32) * 4,
                      andStride = detail::iconMaskStride(w);
    const std::vector<std::uint32_t> palette = bits <= 8 ? paletteOf(picture, bits) : std::vector<std::uint32_t>{};
    // The table has its full size even when the picture has fewer colours; entries past the
    // palette stay zero, and no pixel refers to them because the nearest colour is sought in the
    // palette alone.
    colours = bits <= 8 ? std::size_t{1} << bits : 0;
    const std::size_t colourStart = 40 + 4 * colours, maskStart = colourStart + stride * h;
    std::vector<std::uint8_t> dib(maskStart + andStride * h, 0);
    putU32(dib.data(), 40);
    putU32(dib.data() + 4, static_cast<std::uint32_t>(w));
    // The height is doubled because the header counts the colour rows and the mask rows together.
    putU32(dib.data() + 8, static_cast<std::uint32_t>(2 * h));
    putU16(dib.data() + 12, 1);
    putU16(dib.data() + 14, static_cast<std::uint32_t>(bits));
    putU32(dib.data() + 20, static_cast<std::uint32_t>((stride + andStride) * h));
    for (std::size_t i = 0; i < palette.size(); ++i) putU32(dib.data() + 40 + 4 * i, palette[i]);

    // Remembers the index found for each colour, so the palette is searched once per distinct
    // colour instead of once per pixel.
    std::map<std::uint32_t, std::size_t> indexOf;
    for (std::size_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so row 0 of the output takes the last row of the picture.
        const std::uint32_t* src = picture.row(static_cast<int>(h - 1 - y));
        std::uint8_t* row = dib.data() + colourStart + y * stride;
        std::uint8_t* mask = dib.data() + maskStart + y * andStride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t alpha = src[x] >> 24;
            // An inverting pixel is a set mask bit over its colour; 32-bit images
            // with alpha cannot invert, and leave it out.
            const bool inverts = alpha == kInvertAlpha && bits != 32;
            // Below 32 bits there is no alpha to store, so the cut is at 128: alpha 127 turns
            // black under the mask, 128 keeps its colour. At 32 bits a partial alpha such as 60 is
            // kept with its colour.
            const bool transparent = bits == 32 ? alpha == 0 || alpha == kInvertAlpha : alpha < 128 && !inverts;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. At 32 bits the
            // mask is set as well for every alpha below 128, even where the pixel keeps its own
            // alpha.
            if (alpha < 128) mask[x / 8] = static_cast<std::uint8_t>(mask[x / 8] | 0x80 >> (x % 8));
            const std::uint32_t colour = transparent ? 0 : src[x] & 0xFFFFFFu;
            if (bits == 32) {
                putU32(dib.data() + colourStart + y * stride + 4 * x, transparent ? 0 : src[x]);
            } else if (bits == 24) {
                row[3 * x] = static_cast<std::uint8_t>(colour);
                row[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(colour >> 16);
            } else {
                // A colour that didn't fit in the palette is replaced by its nearest entry.
                // Transparent pixels arrive here as 0 and match the black placed first.
                auto [it, added] = indexOf.try_emplace(colour, 0);
                if (added) it->second = nearestIndex(palette, colour);
                const unsigned index = static_cast<unsigned>(it->second);
                const std::size_t bit = x * static_cast<std::size_t>(bits);
                // Indices fill each byte from the high end: at 4 bits, x = 2 goes to the upper
                // half of byte 1 (shift 4) and x = 3 to the lower half (shift 0). The OR relies on
                // the buffer starting out zeroed.
                row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | index << (8 - bits - bit % 8));
            }
        }
    }
    return dib;
}

}  // namespace

// Puts a directory with a single entry in front of the image data. A PNG image leaves bits at 32
// and colours at 0, and those values go into the entry.
std::vector<std::uint8_t> encodeIcon(const Image& argb, IconEncoding encoding) {
    std::vector<std::uint8_t> image;
    std::size_t colours = 0;
    int bits = 32;
    switch (encoding) {
    case IconEncoding::Png: image = encodePng(argb); break;
    case IconEncoding::Bmp1: bits = 1; break;
    case IconEncoding::Bmp4: bits = 4; break;
    case IconEncoding::Bmp8: bits = 8; break;
    case IconEncoding::Bmp24: bits = 24; break;
    case IconEncoding::Bmp32: bits = 32; break;
    }
    if (encoding != IconEncoding::Png) image = iconDib(argb, bits, colours);

    std::vector<std::uint8_t> file(detail::kIconDirectorySize + image.size(), 0);
    putU16(file.data() + 2, 1);                                               // an icon
    putU16(file.data() + 4, 1);                                               // one image
    file[6] = static_cast<std::uint8_t>(argb.width >= 256 ? 0 : argb.width);  // 0 stands for 256
    file[7] = static_cast<std::uint8_t>(argb.height >= 256 ? 0 : argb.height);
    // The field is one byte, so the 256 colours of an 8-bit image are written as 0, the same value
    // that images without a palette get.
    file[8] = static_cast<std::uint8_t>(colours >= 256 ? 0 : colours);
    putU16(file.data() + 10, 1);
    putU16(file.data() + 12, static_cast<std::uint32_t>(bits));
    putU32(file.data() + 14, static_cast<std::uint32_t>(image.size()));
    putU32(file.data() + 18, static_cast<std::uint32_t>(detail::kIconDirectorySize));
    if (!image.empty()) std::memcpy(file.data() + detail::kIconDirectorySize, image.data(), image.size());
    return file;
}

}  // namespace rec
