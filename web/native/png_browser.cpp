// PNG images of icons in the browser build: the size checks are the desktop's,
// the decoding is fast-png's in JavaScript.
#include <cstring>

#include "format/png.h"
#include "web/native/browser_image.h"

namespace rec {

bool decodePng(Bytes file, Image& out, std::string& error) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The signature, then the IHDR chunk: length, type, width, height (big-endian).
    if (file.size() < 33 || std::memcmp(file.data(), kSignature, 8) != 0 ||
        std::memcmp(file.data() + 12, "IHDR", 4) != 0) {
        error = "PNG: not a PNG file";
        return false;
    }
    auto big = [&](std::size_t at) {
        const std::uint8_t* p = file.data() + at;
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    };
    const std::uint32_t w = big(16), h = big(20);
    const std::uint64_t pixels = std::uint64_t{w} * h;
    if (w == 0 || h == 0 || w > kMaxPngSide || h > kMaxPngSide || pixels > kMaxPngPixels) {
        error = "PNG size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported";
        return false;
    }
    // Every pixel takes at least one bit before deflate, which packs at most
    // 1032 to 1: more pixels than that cannot be in the file.
    if (pixels > 8 * 1032 * std::uint64_t{file.size()} + 4096) {
        error = "PNG size " + std::to_string(w) + "x" + std::to_string(h) + " does not fit " +
                std::to_string(file.size()) + " bytes";
        return false;
    }
    return web::decodeInBrowser(web::PictureKind::Png, file, static_cast<int>(kMaxPngSide),
                                static_cast<int>(kMaxPngSide), out, error);
}

}  // namespace rec
