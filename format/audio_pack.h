#pragma once
// Writing a section's audio chunk: the WAV file in one of the three codings the
// player reads (see audio_unpack.h). Used by the recording writer and by tests.
#include <cstdint>
#include <vector>

#include "format/byte_reader.h"

namespace rec {

// The chunk bytes that go between streamLink and the frame data. audioCoding 1
// stores, 2 writes zlib chunks, any other value Huffman-codes. Throws
// std::length_error for a track of 2 GiB or more, which the format cannot count.
std::vector<std::uint8_t> packAudio(Bytes wav, std::int32_t audioCoding);

}  // namespace rec
