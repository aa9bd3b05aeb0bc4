#include "format/jpeg.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace rec {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps
// back to the setjmp of the function that called libjpeg. In between are only
// libjpeg's C frames, and the state the jump returns to lives in the caller's
// frame (locals changed after setjmp would be indeterminate after the jump).
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

[[noreturn]] void fail(ErrorManager& err, const char* format, unsigned a, unsigned b, int c = 0, int d = 0) {
    std::snprintf(err.message, sizeof err.message, format, a, b, c, d);
    std::longjmp(err.jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}  // warnings (say, a file that ends early) are not fatal

// Progressive files with very many scans take time quadratic in their size.
constexpr unsigned kMaxScans = 500;
void limitScans(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > static_cast<int>(kMaxScans))
        fail(*reinterpret_cast<ErrorManager*>(info->err), "more than %u scans", kMaxScans, 0);
}

struct Decoding {
    jpeg_decompress_struct info;
    ErrorManager err;
    jpeg_progress_mgr progress;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    bool created = false;
};

// Decodes into d; false with d.err.message on failure.
bool decodeInto(Decoding& d, Bytes file, int maxWidth, int maxHeight) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.progress.progress_monitor = limitScans;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d.info, TRUE);
    const unsigned w = d.info.image_width, h = d.info.image_height;
    if (w < 1 || h < 1 || w > static_cast<unsigned>(maxWidth) || h > static_cast<unsigned>(maxHeight))
        fail(d.err, "size %ux%u is beyond %dx%d", w, h, maxWidth, maxHeight);
    if (d.info.jpeg_color_space != JCS_GRAYSCALE && d.info.jpeg_color_space != JCS_YCbCr &&
        d.info.jpeg_color_space != JCS_RGB)
        fail(d.err, "colour space %u is not supported", static_cast<unsigned>(d.info.jpeg_color_space), 0);
    d.info.out_color_space = JCS_EXT_BGRA;  // in memory B, G, R, 0xFF: our 0xFFRRGGBB
    jpeg_start_decompress(&d.info);
    d.width = static_cast<int>(d.info.output_width);
    d.height = static_cast<int>(d.info.output_height);
    d.pixels.resize(std::size_t{d.info.output_width} * d.info.output_height);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(d.pixels.data() + std::size_t{d.info.output_scanline} * d.info.output_width);
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

struct Encoding {
    jpeg_compress_struct info;
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};

bool encodeInto(Encoding& e, const Image& picture, int quality) {
    if (setjmp(e.err.jump)) return false;
    jpeg_create_compress(&e.info);
    e.created = true;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = static_cast<JDIMENSION>(picture.width);
    e.info.image_height = static_cast<JDIMENSION>(picture.height);
    e.info.input_components = 4;
    e.info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        const std::uint32_t* row = picture.row(static_cast<int>(e.info.next_scanline));
        JSAMPROW samples = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(row));
        jpeg_write_scanlines(&e.info, &samples, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}  // namespace

bool decodeJpeg(Bytes file, Image& out, std::string& error, int maxWidth, int maxHeight) {
    Decoding d;
    d.info.err = jpeg_std_error(&d.err.base);
    d.err.base.error_exit = errorExit;
    d.err.base.emit_message = ignoreMessage;
    d.err.message[0] = '\0';
    d.progress = jpeg_progress_mgr{};
    const bool ok = decodeInto(d, file, maxWidth, maxHeight);
    if (d.created) jpeg_destroy_decompress(&d.info);
    if (!ok) {
        error = std::string("JPEG: ") + d.err.message;
        return false;
    }
    out.width = d.width;
    out.height = d.height;
    out.pixels = std::move(d.pixels);
    return true;
}

std::vector<std::uint8_t> encodeJpeg(const Image& picture, int quality) {
    Encoding e;
    e.info.err = jpeg_std_error(&e.err.base);
    e.err.base.error_exit = errorExit;
    const bool ok = encodeInto(e, picture, quality);
    std::vector<std::uint8_t> out;
    if (ok) out.assign(e.buffer, e.buffer + e.size);
    if (e.created) jpeg_destroy_compress(&e.info);
    std::free(e.buffer);
    return out;
}

}  // namespace rec
