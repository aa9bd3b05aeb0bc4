#include "format/icon.h"

#include <cstdlib>

#include <algorithm>
#include <cstring>

#include "format/bmp.h"
#include "format/png.h"

namespace rec {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

std::uint32_t loadU32BigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Real alpha never reads as the inverting pixels' alpha: a pixel that faint is
// taken one step more opaque, a difference no one sees.
void keepInvertAlphaFree(std::vector<std::uint32_t>& pixels) {
    for (std::uint32_t& p : pixels)
        if (p >> 24 == kInvertAlpha) p = (p & 0xFFFFFFu) | (kInvertAlpha + 1) << 24;
}

// A BMP-based icon image: a DIB whose height counts the colour rows and then the
// AND-mask rows (one bit per pixel, rows padded to 4 bytes).
bool decodeIconDib(Bytes dib, Image& out, std::string& error) {
    DibHeader h;
    if (!readDibHeader(dib, h, error)) return false;
    const std::int64_t storedRows = h.height < 0 ? -std::int64_t{h.height} : h.height;
    if (storedRows / 2 < 1 || storedRows / 2 > kMaxBmpSide)
        return fail(error, "icon image height " + std::to_string(storedRows) + " is not supported");
    const int height = static_cast<int>(storedRows / 2);
    const bool topDown = h.height < 0;
    const std::size_t width = static_cast<std::size_t>(h.width);
    const std::size_t colourStride = h.rowBytes(), andStride = detail::iconMaskStride(width);
    const std::uint64_t colourEnd = h.tableEnd + std::uint64_t{colourStride} * static_cast<unsigned>(height);
    if (colourEnd > dib.size()) return fail(error, "icon colour rows do not fit the file");
    auto storedRow = [&](int y) { return static_cast<std::size_t>(topDown ? y : height - 1 - y); };

    std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(height));
    bool alphaUsed = false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = dib.data() + h.tableEnd + storedRow(y) * colourStride;
        std::uint32_t* dst = pixels.data() + static_cast<std::size_t>(y) * width;
        convertDibRow(h, src, dst);
        if (h.bitCount == 32 && h.compression == 0)
            for (std::size_t x = 0; x < width; ++x) alphaUsed |= src[4 * x + 3] != 0;
    }
    if (alphaUsed) {  // straight alpha from the fourth byte; the AND mask is not needed
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* src = dib.data() + h.tableEnd + storedRow(y) * colourStride;
            std::uint32_t* dst = pixels.data() + static_cast<std::size_t>(y) * width;
            for (std::size_t x = 0; x < width; ++x) dst[x] = (dst[x] & 0xFFFFFFu) | std::uint32_t{src[4 * x + 3]} << 24;
        }
        keepInvertAlphaFree(pixels);
    } else {
        if (colourEnd + std::uint64_t{andStride} * static_cast<unsigned>(height) > dib.size())
            return fail(error, "icon AND mask does not fit the file");
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* mask = dib.data() + colourEnd + storedRow(y) * andStride;
            std::uint32_t* dst = pixels.data() + static_cast<std::size_t>(y) * width;
            for (std::size_t x = 0; x < width; ++x) {
                // Mask over black is transparent; mask over a colour inverts the
                // screen (the I-beam), which must stay visible over dark areas.
                const bool masked = (mask[x / 8] >> (7 - x % 8) & 1) != 0;
                if (masked) dst[x] = (dst[x] & 0xFFFFFFu) == 0 ? 0 : invertingPixel(dst[x]);
            }
        }
    }
    out.width = static_cast<int>(width);
    out.height = height;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace

bool decodeIcon(Bytes file, Image& out, std::string& error) {
    if (file.size() < detail::kIconDirectorySize || loadU16(file.data()) != 0 ||
        (loadU16(file.data() + 2) != 1 && loadU16(file.data() + 2) != 2) || loadU16(file.data() + 4) == 0)
        return fail(error, "not an icon file");
    const std::uint32_t size = loadU32(file.data() + 14), offset = loadU32(file.data() + 18);
    if (offset > file.size() || size > file.size() - offset) return fail(error, "icon image does not fit the file");
    const Bytes image = file.subspan(offset, size);
    Image decoded;
    const bool isPng = image.size() >= 8 && std::memcmp(image.data(), kPngSignature, 8) == 0;
    // Cursor and icon images are at most 256 pixels a side; a larger one is
    // refused before anything is allocated for it (the player keeps copies of
    // the cursor image with every picture it caches).
    if (image.size() >= 24) {
        const std::uint64_t w = isPng ? loadU32BigEndian(image.data() + 16) : loadU32(image.data() + 4);
        std::uint64_t h = isPng ? loadU32BigEndian(image.data() + 20) : loadU32(image.data() + 8);
        if (!isPng)
            h = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(h)))) / 2;
        if (w > kMaxIconSide || h > kMaxIconSide)
            return fail(error, "icon image of " + std::to_string(w) + " x " + std::to_string(h) +
                                   " pixels is larger than " + std::to_string(kMaxIconSide) + " x " +
                                   std::to_string(kMaxIconSide));
    }
    if (!(isPng ? decodePng(image, decoded, error) : decodeIconDib(image, decoded, error))) return false;
    if (isPng) keepInvertAlphaFree(decoded.pixels);
    out = std::move(decoded);
    return true;
}

}  // namespace rec
