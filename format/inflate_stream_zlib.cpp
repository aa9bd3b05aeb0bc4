#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <new>

#include "format/inflate_stream.h"

namespace rec::detail {

// zlib still reads the 4-byte checksum after the last block but leaves the
// comparing to us: libdeflate's Adler-32 is several times faster.
struct InflateStream::State {
    z_stream zs{};
    std::uint32_t adler = 1;
};

InflateStream::InflateStream() : state_(std::make_unique<State>()) {
    if (inflateInit(&state_->zs) != Z_OK) throw std::bad_alloc();
    inflateValidate(&state_->zs, 0);
}

InflateStream::~InflateStream() {
    inflateEnd(&state_->zs);
}

InflateStream::Result InflateStream::inflate(Bytes& in, std::uint8_t* out, std::size_t room, std::size_t& written) {
    z_stream& zs = state_->zs;
    constexpr std::size_t maxChunk = std::size_t{1} << 30;  // zlib counts in 32 bits
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(std::min(in.size(), maxChunk));
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(std::min(room, maxChunk));
    const uInt before = zs.avail_out;
    const int ret = ::inflate(&zs, Z_NO_FLUSH);
    written = before - zs.avail_out;
    state_->adler = libdeflate_adler32(state_->adler, out, written);
    in = in.subspan(static_cast<std::size_t>(zs.next_in - in.data()));
    if (ret == Z_OK) return Result::More;
    if (ret != Z_STREAM_END) return Result::Fail;
    // At its end the stream stands right after the checksum (big-endian).
    const std::uint8_t* check = zs.next_in - 4;
    const std::uint32_t stored =
        std::uint32_t{check[0]} << 24 | std::uint32_t{check[1]} << 16 | std::uint32_t{check[2]} << 8 | check[3];
    return stored == state_->adler ? Result::End : Result::Fail;
}

}  // namespace rec::detail
