#pragma once
// One zlib stream inflated piece by piece, as zlib's inflate() with Z_NO_FLUSH
// does it, with zlib itself (inflate_stream_zlib.cpp): the desktop links the
// system's, the browser build the same sources compiled to WebAssembly.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "format/byte_reader.h"

namespace rec::detail {

class InflateStream {
public:
    enum class Result {
        More,  // room or input ran out before the stream's end: call again with more room
        End,   // the stream ended and its Adler-32 checksum is good
        Fail,  // bad data, a bad checksum, or no progress possible (the input ran out)
    };

    InflateStream();  // throws std::bad_alloc when no stream can be set up
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Inflates from `in` into the `room` bytes at `out`; `in` is left at the
    // first byte not read, `written` says how many bytes came out. After End,
    // `in` stands right after the stream's checksum.
    Result inflate(Bytes& in, std::uint8_t* out, std::size_t room, std::size_t& written);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rec::detail
