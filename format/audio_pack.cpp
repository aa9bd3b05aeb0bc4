/*
 * Turns a WAV file held in memory into the bytes of an audio chunk, in one of three codings.
 * packAudio checks the length once and hands the track to a packer, and the packers rely on that
 * check when they narrow sizes to 32 bits. Integers go out as four little-endian bytes, which the
 * reader's loadI32 takes back in. The Huffman path builds its tree from the byte counts, writes
 * the tree, and then derives the codes from that same tree, so the reader needs nothing else to
 * decode.
 */
#include "format/audio_pack.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>

#include "format/audio_unpack.h"

namespace rec {
namespace {

// Shifting an unsigned copy keeps negative values well defined: 258 becomes 02 01 00 00 and -1
// becomes FF FF FF FF.
void putI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Overwrites in place without a bounds check, so `out` must already hold at + 4 bytes.
void putI32At(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::vector<std::uint8_t> packStored(Bytes wav) {
    std::vector<std::uint8_t> out;
    out.reserve(4 + wav.size());
    putI32(out, static_cast<std::int32_t>(wav.size()));
    out.insert(out.end(), wav.begin(), wav.end());
    return out;
}

// The largest piece whose worst-case deflate output still fits one chunk.
std::size_t safeZlibPiece() {
    // compressBound is only slightly larger than its argument, so counting down from the limit
    // ends after few steps.
    uLong n = kAudioZlibMaxInput;
    while (compressBound(n) > static_cast<uLong>(kAudioZlibMaxInput)) --n;
    return n;
}

std::vector<std::uint8_t> packZlib(Bytes wav) {
    // The first four bytes are held for the chunk count, which is known only after the loop. An
    // empty track leaves just these, a count of 0.
    std::vector<std::uint8_t> out(4);
    std::vector<std::uint8_t> packed(compressBound(kAudioZlibMaxOutput));
    const std::size_t safe = safeZlibPiece();
    std::int32_t count = 0;
    std::size_t at = 0;
    while (at < wav.size()) {
        // A full 125000-byte piece when it compresses well enough, else one that
        // fits whatever its contents.
        std::size_t piece = std::min(kAudioZlibMaxOutput, wav.size() - at);
        uLongf size = 0;
        for (;;) {
            // compress2 reads `size` as the room available and overwrites it with the length
            // produced, so it has to be reset before the second attempt.
            size = static_cast<uLongf>(packed.size());
            if (compress2(packed.data(), &size, wav.data() + at, static_cast<uLong>(piece), Z_BEST_COMPRESSION) != Z_OK)
                throw std::runtime_error("zlib compression failed");
            // The second test ends the loop after at most two passes, as a piece of `safe` bytes
            // fits even in the worst case.
            if (size <= static_cast<uLongf>(kAudioZlibMaxInput) || piece <= safe) break;
            piece = safe;
        }
        putI32(out, static_cast<std::int32_t>(size));
        out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
        at += piece;
        ++count;
    }
    putI32At(out, 0, count);
    return out;
}

constexpr int kLeaves = 256;
constexpr int kRoot = kAudioTreeNodes - 1;

// Links are node indexes, with -1 for none: leaves keep it in `one` and `zero`, the root in
// `parent`.
struct Node {
    std::int64_t weight = 0;
    std::int32_t parent = -1, one = -1, zero = -1;
};

// A Huffman tree over all 256 byte values (each counted once more than it
// occurs, so every leaf is in it). Inner nodes are numbered in the order they
// are made, 256 upward, which puts the root at 510.
std::array<Node, kAudioTreeNodes> buildTree(Bytes wav) {
    std::array<Node, kAudioTreeNodes> nodes{};
    for (int i = 0; i < kLeaves; ++i) nodes[static_cast<std::size_t>(i)].weight = 1;
    for (std::uint8_t b : wav) ++nodes[b].weight;

    std::vector<int> open(kLeaves);  // nodes without a parent, heaviest first
    for (int i = 0; i < kLeaves; ++i) open[static_cast<std::size_t>(i)] = i;
    // Equal weights are ordered by index, which makes the tree the same on every run. The lower
    // index sits nearer the back and is taken first: for an empty track, node 256 gets leaf 0 as
    // `zero` and leaf 1 as `one`.
    const auto heavierFirst = [&](int a, int b) {
        const auto& na = nodes[static_cast<std::size_t>(a)];
        const auto& nb = nodes[static_cast<std::size_t>(b)];
        return na.weight != nb.weight ? na.weight > nb.weight : a > b;
    };
    std::sort(open.begin(), open.end(), heavierFirst);
    // Each round takes two nodes and puts one back, so 255 rounds reduce the 256 leaves to the
    // root alone.
    for (int inner = kLeaves; inner <= kRoot; ++inner) {
        const int zero = open.back();
        open.pop_back();
        const int one = open.back();
        open.pop_back();
        Node& n = nodes[static_cast<std::size_t>(inner)];
        n.weight = nodes[static_cast<std::size_t>(zero)].weight + nodes[static_cast<std::size_t>(one)].weight;
        n.zero = zero;
        n.one = one;
        nodes[static_cast<std::size_t>(zero)].parent = inner;
        nodes[static_cast<std::size_t>(one)].parent = inner;
        // The new weight must be set before this search, because the comparison reads it from
        // `nodes`.
        open.insert(std::upper_bound(open.begin(), open.end(), inner, heavierFirst), inner);
    }
    return nodes;
}

std::vector<std::uint8_t> packHuffman(Bytes wav) {
    const auto nodes = buildTree(wav);
    std::vector<std::uint8_t> out;
    out.reserve(kAudioTreeBytes + 4 + wav.size());
    for (const Node& n : nodes) {
        // The root's weight is the track length plus 256, which can pass INT32_MAX, hence the cap.
        putI32(out, static_cast<std::int32_t>(std::min<std::int64_t>(n.weight, INT32_MAX)));
        putI32(out, n.parent);
        putI32(out, n.one);
        putI32(out, n.zero);
    }
    putI32(out, static_cast<std::int32_t>(wav.size()));

    // Codes read from the root down, right-aligned; the weights keep them
    // well under 64 bits for any track the format can count.
    std::array<std::uint64_t, kLeaves> code{};
    std::array<unsigned, kLeaves> length{};
    for (int leaf = 0; leaf < kLeaves; ++leaf) {
        std::uint64_t c = 0;
        unsigned len = 0;
        // The climb meets the code's last bit first, so each edge sets the next higher bit. A leaf
        // that is `one` of its parent, which is `zero` of the root, gets c = 1 and len = 2, the
        // code 01.
        for (int n = leaf; n != kRoot;) {
            const int parent = nodes[static_cast<std::size_t>(n)].parent;
            if (nodes[static_cast<std::size_t>(parent)].one == n) c |= std::uint64_t{1} << len;
            ++len;
            n = parent;
        }
        code[static_cast<std::size_t>(leaf)] = c;
        length[static_cast<std::size_t>(leaf)] = len;
    }

    std::uint64_t acc = 0;  // pending bits in the low `pending` bits
    unsigned pending = 0;
    for (std::uint8_t b : wav) {
        // Up to 7 bits carry over from the byte before, so they and the new code must fit 64 bits
        // together. Bits already written drift upward and are cut off by the casts.
        acc = (acc << length[b]) | code[b];
        pending += length[b];
        while (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> pending));
        }
    }
    if (pending > 0) out.push_back(static_cast<std::uint8_t>(acc << (8 - pending)));  // zero padding
    return out;
}

}  // namespace

// A coding other than 1 or 2 means Huffman, the same choice unpackCoded makes.
std::vector<std::uint8_t> packAudio(Bytes wav, std::int32_t audioCoding) {
    if (wav.size() > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("audio track of 2 GiB or more cannot be stored");
    if (audioCoding == 1) return packStored(wav);
    if (audioCoding == 2) return packZlib(wav);
    return packHuffman(wav);
}

}  // namespace rec
