#pragma once
// The Huffman audio coding's decoder. Internal to the audio unpacking.
//
// The tree comes from the file and may be anything: cycles, unreachable leaves,
// inner nodes pointing anywhere. Decoding behaves exactly like the plain walk
// (one bit, one edge, back to the root after each leaf) in every case, only
// faster.
#include <cstdint>

#include "format/audio_output.h"
#include "format/audio_unpack.h"
#include "format/byte_reader.h"

namespace rec::detail {

// Nodes 0 to 255 are leaves (the byte they stand for), 510 is the root. Children
// are stored as found: any value, in the tree or not.
struct HuffmanTree {
    std::int32_t child[2][kAudioTreeNodes];  // [bit][node]
};

// Decodes the bits of `code` (most significant first) until `total` bytes are
// out or the input ends, handing them to out in full kAudioPiece pieces (step
// 1, 2, ... after each one that does not end the track) and then the rest.
// Throws FormatError when the walk meets a child outside the tree.
void decodeHuffman(const HuffmanTree& tree, Bytes code, std::int64_t total, AudioOutput& out);

}  // namespace rec::detail
