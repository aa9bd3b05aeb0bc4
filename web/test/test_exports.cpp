// The test module's own exports (recplay_core_test): the library's inflating
// and its decoding speed, called by the browser player's tests and figures.
// The module the page ships has none of them.
#include <emscripten.h>

#include <vector>

#include "format/block_inflate.h"
#include "format/recording.h"
#include "format/recording_decoder.h"

extern "C" {

// Inflates `size` bytes at `stream` as the block codec does (length and keep
// limit as given): the bytes kept, or -1 when the stream is refused.
EMSCRIPTEN_KEEPALIVE double rp_test_inflate(const unsigned char* stream, unsigned size, double length,
                                            double keepLimit) {
    rec::detail::Inflated out;
    if (!rec::detail::inflateLikeUncompress(rec::Bytes(stream, size), static_cast<std::uint64_t>(length),
                                            static_cast<std::uint64_t>(keepLimit), out))
        return -1;
    return static_cast<double>(out.kept);
}

// Decodes every record of a section of the player file at `file`, as the frame
// step does, and says how long it took in ms (the benchmark's walk; the native
// one runs the same loop), or -1 when the file does not read.
EMSCRIPTEN_KEEPALIVE double rp_test_walk(const unsigned char* file, unsigned size, int section) {
    auto recording = rec::Recording::fromBytes(std::vector<std::uint8_t>(file, file + size), "walk");
    if (!recording || section < 0 || section >= recording->sectionCount() || recording->problem()) return -1;
    const double start = emscripten_get_now();
    rec::RecordingDecoder decoder(recording->bytes(), recording->section(section));
    while (decoder.step()) {
    }
    return emscripten_get_now() - start;
}
}
