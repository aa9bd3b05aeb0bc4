/*
 * Loads a picture with the decoder that its first two bytes call for, whatever the file's name,
 * and saves pictures as PNG.
 */
#include "tools/rectool/pictures/image_files.h"

#include <cstdint>
#include <vector>

#include "format/bmp.h"
#include "format/jpeg.h"
#include "format/png.h"
#include "format/stream_header.h"
#include "tools/rectool/common/errors.h"
#include "tools/rectool/common/whole_file.h"
#include "tools/rectool/common/whole_file_writer.h"

namespace rectool {

rec::Image loadPicture(const std::string& path) {
    std::vector<std::uint8_t> bytes = readWholeFile(path);
    rec::Image image;
    std::string error;
    bool ok;
    // What starts with neither BM nor FF D8 goes to the PNG decoder, so an empty or unknown file
    // fails with that decoder's error.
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
