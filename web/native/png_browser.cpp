// PNG images of icons in the browser build: the size checks are the desktop's,
// the decoding is fast-png's in JavaScript (web/src/native.js), which keeps its
// result until the library has made room for it.
#include <emscripten.h>

#include <cstring>
#include <string>
#include <utility>

#include "format/png.h"

// clang-format off
// 0 and the size in size[0], size[1]; or 1 and an error to take.
EM_JS(int, recplay_png_decode, (const unsigned char* file, unsigned length, int maxSide, int* size), {
    return Module.recplayNative.decodePng(file, length, maxSide, size);
});
EM_JS(void, recplay_png_take, (unsigned* pixels), { Module.recplayNative.takePng(pixels); });
EM_JS(int, recplay_png_error, (char* text, int room), { return Module.recplayNative.takePngError(text, room); });
// clang-format on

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
    int size[2] = {0, 0};
    if (recplay_png_decode(file.data(), static_cast<unsigned>(file.size()), static_cast<int>(kMaxPngSide), size) != 0) {
        char text[256];
        const int n = recplay_png_error(text, sizeof text);
        error.assign(text, static_cast<std::size_t>(n));
        return false;
    }
    Image decoded(size[0], size[1]);
    recplay_png_take(decoded.pixels.data());
    out = std::move(decoded);
    return true;
}

}  // namespace rec
