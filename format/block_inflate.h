#pragma once
// The zlib layer of block codec kinds 2 and 3 and of audio coding 2. Internal
// to the library.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "format/byte_reader.h"

namespace rec::detail {

// The working bytes of a packed payload: what the zlib stream inflated to, kept
// as far as it can matter, followed by zeros up to `length` bytes.
struct Inflated {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t kept = 0;      // inflated bytes held in data (kInflatedPad zeros behind)
    std::uint64_t length = 0;  // unpackedSize + 1
};

inline constexpr std::size_t kInflatedPad = 8;  // zero bytes behind the kept ones

// Inflates `stream` exactly as zlib's one-shot uncompress() with a destination of
// `length` bytes accepts or refuses it: the stream must end, with a good
// checksum, within `length` bytes (bytes after its end are ignored). Keeps at
// most `keepLimit` bytes; the rest is inflated only to check the stream. The
// buffer grows with what the stream really inflates to, never from `length`.
bool inflateLikeUncompress(Bytes stream, std::uint64_t length, std::uint64_t keepLimit, Inflated& out);

}  // namespace rec::detail
