#include "format/png.h"

#include <libpng16/png.h>  // our own png.h shadows <png.h> on the include path

#include <cstring>

namespace rec {
namespace {

// libpng's simplified interface reads from memory and turns libpng's errors
// (its longjmp) into a result and a message.
struct PngImage {
    png_image image;
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace

bool decodePng(Bytes file, Image& out, std::string& error) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, file.data(), file.size()))
        return fail(error, std::string("PNG: ") + png.image.message);
    const std::uint32_t w = png.image.width, h = png.image.height;
    const std::uint64_t pixels = std::uint64_t{w} * h;
    if (w > kMaxPngSide || h > kMaxPngSide || pixels > kMaxPngPixels)
        return fail(error, "PNG size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported");
    // Every pixel takes at least one bit before deflate, which packs at most
    // 1032 to 1: more pixels than that cannot be in the file.
    if (pixels > 8 * 1032 * std::uint64_t{file.size()} + 4096)
        return fail(error, "PNG size " + std::to_string(w) + "x" + std::to_string(h) + " does not fit " +
                               std::to_string(file.size()) + " bytes");
    png.image.format = PNG_FORMAT_BGRA;  // in memory B, G, R, A: our 0xAARRGGBB
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(pixels));
    if (!png_image_finish_read(&png.image, nullptr, buffer.data(), 0, nullptr))
        return fail(error, std::string("PNG: ") + png.image.message);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels = std::move(buffer);
    return true;
}

std::vector<std::uint8_t> encodePng(const Image& picture) {
    PngImage png;
    png.image.width = static_cast<png_uint_32>(picture.width);
    png.image.height = static_cast<png_uint_32>(picture.height);
    png.image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png.image, size, 0, picture.pixels.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, picture.pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace rec
