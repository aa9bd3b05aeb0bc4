#include "format/block_inflate.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "format/inflate_stream.h"

namespace rec::detail {
namespace {

// Bytes left uninitialised, as make_unique_for_overwrite gives them (which the
// browser build's library lacks): the inflater writes them all first.
std::unique_ptr<std::uint8_t[]> uninitialised(std::size_t n) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[n]);
}

}  // namespace

bool inflateLikeUncompress(Bytes stream, std::uint64_t length, std::uint64_t keepLimit, Inflated& out) {
    InflateStream zs;
    const std::uint64_t keepMax = std::min(length, keepLimit);
    std::size_t capacity = static_cast<std::size_t>(
        std::min<std::uint64_t>(keepMax, std::max<std::uint64_t>(64 * 1024, 64 * std::uint64_t{stream.size()})));
    std::unique_ptr<std::uint8_t[]> buffer = uninitialised(capacity + kInflatedPad);
    std::uint8_t scratch[16 * 1024];
    std::uint64_t produced = 0;
    std::size_t kept = 0;
    InflateStream::Result result = InflateStream::Result::More;
    while (result == InflateStream::Result::More) {
        std::uint8_t* to = scratch;
        std::size_t room = 0;
        const bool keeping = kept < keepMax;
        if (keeping) {
            if (kept == capacity) {  // grow with the data actually inflated
                const std::size_t grown =
                    static_cast<std::size_t>(std::min<std::uint64_t>(keepMax, 2 * std::uint64_t{capacity}));
                auto bigger = uninitialised(grown + kInflatedPad);
                std::memcpy(bigger.get(), buffer.get(), kept);
                buffer = std::move(bigger);
                capacity = grown;
            }
            to = buffer.get() + kept;
            room = capacity - kept;
        } else {  // 0 once `length` bytes are out: then only the stream's end may follow
            room = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof scratch, length - produced));
        }
        std::size_t wrote = 0;
        result = zs.inflate(stream, to, room, wrote);
        produced += wrote;
        if (keeping) kept += wrote;
    }
    if (result != InflateStream::Result::End) return false;  // includes a stream longer than `length`
    std::memset(buffer.get() + kept, 0, kInflatedPad);
    out.data = std::move(buffer);
    out.kept = kept;
    out.length = length;
    return true;
}

}  // namespace rec::detail
