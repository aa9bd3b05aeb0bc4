// Fuzzes the picture decoders on the same bytes: BMP files, icons and cursors,
// PNG and JPEG. None may crash, hang or allocate more than its input justifies,
// and a failure must leave the picture as it was.
// Seeds: fuzz/make_fuzz_seeds writes pictures and cursor images with our
// encoders; the fuzzer also starts from nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "format/bmp.h"
#include "format/icon.h"
#include "format/jpeg.h"
#include "format/png.h"

namespace {

template <class Decode>
void check(Decode decode) {
    rec::Image picture(3, 2, 0xFF00FF00u);
    const rec::Image before = picture;
    std::string error;
    if (decode(picture, error)) {
        if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
            std::abort();
    } else if (error.empty() || picture != before) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const rec::Bytes in(data, size);
    check([&](rec::Image& p, std::string& e) { return rec::loadBmp(in, p, e); });
    check([&](rec::Image& p, std::string& e) { return rec::decodeIcon(in, p, e); });
    check([&](rec::Image& p, std::string& e) { return rec::decodePng(in, p, e); });
    check([&](rec::Image& p, std::string& e) { return rec::decodeJpeg(in, p, e, 1024, 1024); });
    return 0;
}
