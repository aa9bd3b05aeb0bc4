#include "block_inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace rec::detail {

// zlib still reads the 4-byte checksum after the last block but leaves the
// comparing to us: libdeflate's Adler-32 is several times faster.
bool inflateLikeUncompress(Bytes stream, std::uint64_t length, std::uint64_t keepLimit,
                           Inflated& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    inflateValidate(&zs, 0);
    std::uint32_t adler = 1;
    zs.next_in = const_cast<Bytef*>(stream.data());
    std::size_t inputLeft = stream.size();

    const std::uint64_t keepMax = std::min(length, keepLimit);
    std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(
        keepMax, std::max<std::uint64_t>(64 * 1024, 64 * std::uint64_t{stream.size()})));
    std::unique_ptr<std::uint8_t[]> buffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(capacity + kInflatedPad);
    std::uint8_t scratch[16 * 1024];
    const uInt maxChunk = 1u << 30;
    std::uint64_t produced = 0;
    std::size_t kept = 0;
    bool keeping = true;
    int ret = Z_OK;
    while (ret == Z_OK) {
        if (zs.avail_in == 0 && inputLeft > 0) {
            zs.avail_in = static_cast<uInt>(std::min<std::size_t>(inputLeft, maxChunk));
            inputLeft -= zs.avail_in;
        }
        if (zs.avail_out == 0) {
            keeping = kept < keepMax;
            if (keeping) {
                if (kept == capacity) {  // grow with the data actually inflated
                    const std::size_t grown = static_cast<std::size_t>(
                        std::min<std::uint64_t>(keepMax, 2 * std::uint64_t{capacity}));
                    auto bigger =
                        std::make_unique_for_overwrite<std::uint8_t[]>(grown + kInflatedPad);
                    std::memcpy(bigger.get(), buffer.get(), kept);
                    buffer = std::move(bigger);
                    capacity = grown;
                }
                zs.next_out = buffer.get() + kept;
                zs.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - kept, maxChunk));
            } else {  // 0 once `length` bytes are out: then only the stream's end may follow
                zs.next_out = scratch;
                zs.avail_out =
                    static_cast<uInt>(std::min<std::uint64_t>(sizeof scratch, length - produced));
            }
        }
        const uInt before = zs.avail_out;
        ret = inflate(&zs, Z_NO_FLUSH);
        const uInt wrote = before - zs.avail_out;
        adler = libdeflate_adler32(adler, zs.next_out - wrote, wrote);
        produced += wrote;
        if (keeping) kept += wrote;
    }
    inflateEnd(&zs);
    if (ret != Z_STREAM_END) return false;  // includes a stream longer than `length`
    // At its end the stream stands right after the checksum (big-endian).
    const std::uint8_t* check = zs.next_in - 4;
    if ((std::uint32_t{check[0]} << 24 | std::uint32_t{check[1]} << 16 |
         std::uint32_t{check[2]} << 8 | check[3]) != adler)
        return false;
    std::memset(buffer.get() + kept, 0, kInflatedPad);
    out.data = std::move(buffer);
    out.kept = kept;
    out.length = length;
    return true;
}

}  // namespace rec::detail
