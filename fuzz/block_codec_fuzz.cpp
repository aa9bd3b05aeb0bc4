// Fuzzes decodeBlockImage: byte 0 picks the coding kind (-1 to 6, so that the
// refused kinds are tried too), bytes 1 and 2 the picture size (0 to 255 each,
// which bounds the output), the rest is the payload. Kind 1 payloads are also
// expanded and loaded the plain way, and the two results must agree.
// Seeds: fuzz/make_fuzz_seeds writes payloads with our encoders; the fuzzer
// also starts from nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/block_codec.h"
#include "format/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::int32_t kind = data[0] % 8 - 1;
    const std::int32_t width = data[1], height = data[2];
    const rec::Bytes payload(data + 3, size - 3);

    rec::Image fresh;
    const rec::PictureDecode r = rec::decodeBlockImage(payload, kind, width, height, fresh);
    if (r.ok != r.message.empty()) std::abort();
    if (r.ok && fresh.pixels.size() != static_cast<std::size_t>(fresh.width) * static_cast<std::size_t>(fresh.height))
        std::abort();

    // Decoding over a picture of the same size writes into it; the result must not differ.
    rec::Image reused(fresh.width, fresh.height, 0xFF123456u);
    const rec::Image before = reused;
    const rec::PictureDecode again = rec::decodeBlockImage(payload, kind, width, height, reused);
    if (again.ok != r.ok || again.message != r.message || (r.ok ? reused != fresh : reused != before)) std::abort();

    if (kind == 1) {
        std::vector<std::uint16_t> words;
        rec::Image plain;
        std::string error;
        if (!rec::expandWords(payload, rec::capacityWords(width, height), words)) {
            if (r.message != rec::kOutputOverflowText) std::abort();
        } else {
            const rec::Bytes file(reinterpret_cast<const std::uint8_t*>(words.data()), words.size() * 2);
            const bool loaded = rec::loadBmp(file, plain, error);
            if (loaded != r.ok || (loaded ? plain != fresh : error != r.message)) std::abort();
        }
    }
    return 0;
}
