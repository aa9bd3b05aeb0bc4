// Audio chunks from the fuzzer: the first byte picks the coding, the rest is
// the chunk. Besides "no crash", checks that the output stays within what the
// input can hold and that the Huffman decoder agrees with the plain bit walk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/audio_unpack.h"

namespace {

// The walk as the player does it, without the pieces: output and success.
// It is the check, not what is fuzzed: left out of the coverage, whose
// compare hooks in its bit loop cost more than the decoder itself.
__attribute__((noinline, no_sanitize("coverage"))) bool plainWalk(rec::Bytes chunk, std::vector<std::uint8_t>& out) {
    const auto child = [&](int node, int bit) { return rec::loadI32(chunk.data() + 16 * node + (bit ? 8 : 12)); };
    std::int64_t remaining = rec::loadI32(chunk.data() + rec::kAudioTreeBytes);
    int node = 510;
    for (std::size_t at = rec::kAudioTreeBytes + 4; remaining > 0 && at < chunk.size(); ++at) {
        for (int b = 7; b >= 0 && remaining > 0; --b) {
            const std::int32_t next = child(node, (chunk[at] >> b) & 1);
            if (next < 0 || next > 510) return false;
            node = next;
            if (node < 256) {
                out.push_back(static_cast<std::uint8_t>(node));
                --remaining;
                node = 510;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int32_t coding = data[0] % 3;  // 0: Huffman, 1: stored, 2: zlib
    const rec::Bytes chunk(data + 1, size - 1);

    rec::MemoryAudioSink sink;
    int maximum = -1, steps = 0;
    rec::AudioProgress progress;
    progress.begin = [&](int m) { maximum = m; };
    progress.step = [&](int) { ++steps; };
    const rec::AudioUnpackResult r = rec::unpackAudio(chunk, coding, sink, &progress);

    if (r.code != 1 && r.code != -1) __builtin_trap();
    if ((r.code == 1) != r.message.empty()) __builtin_trap();
    if (r.message.find('\n') != std::string::npos) __builtin_trap();
    if (maximum != -1 && steps >= maximum) __builtin_trap();  // the bar never passes its end

    // What the input can hold: stored copies, a zlib chunk of at least 4 bytes
    // inflates to 125000 at most, a Huffman code bit gives one byte at most.
    const std::size_t produced = sink.bytes().size();
    std::size_t bound = chunk.size();
    if (coding == 2) bound = chunk.size() / 4 * rec::kAudioZlibMaxOutput;
    if (coding == 0) bound = 8 * chunk.size();
    if (produced > bound) __builtin_trap();

    if (coding == 0 && chunk.size() >= rec::kAudioTreeBytes + 4 &&
        rec::loadI32(chunk.data() + rec::kAudioTreeBytes) >= 0) {
        std::vector<std::uint8_t> want;
        const bool ok = plainWalk(chunk, want);
        if (ok != (r.code == 1)) __builtin_trap();
        // On a bad index the last partial piece is not written.
        if (ok ? sink.bytes() != want
               : produced > want.size() || !std::equal(sink.bytes().begin(), sink.bytes().end(), want.begin()))
            __builtin_trap();
    }
    return 0;
}
