#pragma once
// The run-length layer of the block codec: finding the escapes of a word stream
// and handing its expansion to a sink. Internal to the codec.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "format/byte_reader.h"

namespace rec::detail {

// The working words of a payload: `stored` words at `bytes`, then zero words up
// to `count`. When stored < count, the last stored word is 0.
struct WordStream {
    const std::uint8_t* bytes = nullptr;
    std::size_t stored = 0;
    std::uint64_t count = 0;

    std::uint16_t at(std::uint64_t i) const { return i < stored ? loadU16(bytes + 2 * i) : 0; }
};

// Where the escapes of a word stream start and how many words it expands to.
struct Escapes {
    std::vector<std::uint32_t> starts;
    std::uint64_t outputWords = 0;
};

// The escapes the plain word-by-word walk over `in` would take.
Escapes findEscapes(const WordStream& in);

// Hands the output of `in` to sink in order: Sink::literals(p, k) takes the k
// little-endian words at p, Sink::run(k, v) k copies of v; either may return
// false to stop.
template <class Sink>
void replay(const WordStream& in, const Escapes& escapes, Sink& sink) {
    if (in.count == 0) return;
    const std::uint8_t* w = in.bytes;
    if (!sink.literals(w, 1)) return;
    std::size_t pos = 1;
    for (const std::uint32_t start : escapes.starts) {
        if (!sink.literals(w + 2 * pos, start - pos)) return;
        if (!sink.run(loadU16(w + 2 * start + 4), in.at(start + 3))) return;
        pos = start + 4;
    }
    if (pos < in.stored && !sink.literals(w + 2 * pos, in.stored - pos)) return;
    const std::uint64_t zerosLeft = in.count - std::max<std::uint64_t>(pos, in.stored);
    if (zerosLeft > 0) sink.run(zerosLeft, 0);
}

// Keeps the first `room` output words.
struct WordSink {
    std::uint16_t* out;
    std::size_t room;
    std::size_t size = 0;
    bool literals(const std::uint8_t* p, std::size_t k) {
        k = std::min(k, room - size);
        std::memcpy(out + size, p, 2 * k);
        return (size += k) < room;
    }
    bool run(std::uint64_t k, std::uint16_t v) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(k, room - size));
        std::fill_n(out + size, n, v);
        return (size += n) < room;
    }
};

}  // namespace rec::detail
