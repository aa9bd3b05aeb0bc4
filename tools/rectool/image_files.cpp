/*
 * Reads and writes whole files through memory and turns picture bytes into an image and back.
 * Loading takes in the entire file, picks a decoder by the leading bytes and puts the path before
 * the decoder's message. Saving encodes first and then truncates the target in place; the atomic
 * writer goes through a pending file instead. Failures to open, write or decode reach callers as
 * FileError.
 */
#include "image_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "args.h"
#include "bmp.h"
#include "encode_error.h"
#include "jpeg.h"
#include "pending_file.h"
#include "png.h"
#include "stream_header.h"

namespace rectool {

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("cannot open " + path + ": " + std::strerror(errno));
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state.
    // A failed open shows there too, so the one test below covers all three steps.
    out.close();
    if (!out) throw FileError("cannot write " + path + ": " + std::strerror(errno));
}

void writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    try {
        PendingFile pending(path);
        {
            std::ofstream out(pending.path(), std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            if (!out) throw FileError("cannot write " + path + ": " + std::strerror(errno));
        }
        // Reached only after the stream has closed without error.
        pending.commit();
    } catch (const EncodeError& e) {
        throw FileError(e.what());
    }
}

rec::Image loadPicture(const std::string& path) {
    std::vector<std::uint8_t> bytes = readWholeFile(path);
    rec::Image image;
    std::string error;
    bool ok;
    // The size test guards the indexing. Whatever matches neither signature, an empty file
    // included, goes to the PNG decoder.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') ok = rec::loadBmp(bytes, image, error);
    else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        ok = rec::decodeJpeg(bytes, image, error, rec::kMaxPictureSide, rec::kMaxPictureSide);
    else ok = rec::decodePng(bytes, image, error);
    if (!ok) throw FileError(path + ": " + error);
    return image;
}

void savePng(const std::string& path, const rec::Image& image) {
    writeWholeFile(path, rec::encodePng(image));
}

}  // namespace rectool
