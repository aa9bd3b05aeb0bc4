// The Huffman coding: where decoding stops, and the fast decoder against the
// plain walk on any tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "format/audio_pack.h"
#include "format/audio_unpack.h"
#include "tests/format/audio_fixture.h"

namespace rec {
namespace {

using testing::Buffer;
using testing::cat;
using testing::kHuffman;
using testing::le32;
using testing::noiseBytes;
using testing::put32;
using testing::smallTree;
using testing::tone;
using testing::Trace;
using testing::unpack;

TEST(AudioHuffman, StopsAtTheCountOrTheEndOfInput) {
    const struct {
        const char* name;
        std::int32_t count;
        Buffer code;
        std::string want;
    } cases[] = {
        {"trailing bits ignored", 3, {0xA7}, "ABC"},  // 1 01 00 | 111
        {"trailing bytes ignored", 3, {0xA7, 0x00, 0xFF}, "ABC"},
        {"stops inside a byte", 5, {0xA7}, "ABCAA"},
        {"input ends first", 100, {0xA7}, "ABCAAA"},
        {"input ends inside a code", 100, {0xA6}, "ABCAA"},  // last bit starts a code
        {"nothing to decode", 0, {0xA7}, ""},
        {"no code bytes", 7, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace run = unpack(cat({smallTree(), le32(c.count), c.code}), 9);
        EXPECT_EQ(run.result.code, 1) << run.result.message;
        EXPECT_EQ(std::string(run.out.begin(), run.out.end()), c.want);
    }
}

TEST(AudioHuffman, ShortInputWithHugeCountWritesWhatItDecodes) {
    // Every bit is a symbol here: output is bounded by 8 per input byte, not by N.
    Buffer code(1000, 0xFF);
    const Trace run = unpack(cat({smallTree(), le32(INT32_MAX), code}), kHuffman);
    EXPECT_EQ(run.result.code, 1);
    EXPECT_EQ(run.out, Buffer(8000, 'A'));
    EXPECT_EQ(run.maximum, INT32_MAX / 10000 + 1);
}

// ---- The fast Huffman decoder against the plain walk ------------------------

// The walk exactly as the player does it: byte by byte, most significant bit
// first, back to the root after each leaf, 10000-byte pieces.
Trace referenceHuffman(const Buffer& chunk) {
    Trace run;
    auto child = [&](int node, int bit) { return loadI32(chunk.data() + 16 * node + (bit ? 8 : 12)); };
    const std::int32_t total = loadI32(chunk.data() + kAudioTreeBytes);
    run.maximum = total / 10000 + 1;
    Buffer piece;
    int node = 510, position = 0;
    std::int64_t remaining = total;
    std::size_t at = kAudioTreeBytes + 4;
    while (remaining > 0 && at < chunk.size()) {
        const std::uint8_t byte = chunk[at++];
        for (int b = 7; b >= 0; --b) {
            const int bit = (byte >> b) & 1;
            const std::int32_t next = child(node, bit);
            if (next < 0 || next > 510) {
                run.result = {-1, "audio chunk: Huffman node " + std::to_string(node) + " has " + std::to_string(bit) +
                                      "-child " + std::to_string(next) + ", outside the tree (0 to 510)"};
                return run;
            }
            node = next;
            if (node < 256) {
                piece.push_back(static_cast<std::uint8_t>(node));
                if (--remaining == 0) break;
                if (piece.size() == 10000) {
                    run.writes.push_back(piece.size());
                    run.out.insert(run.out.end(), piece.begin(), piece.end());
                    run.positions.push_back(++position);
                    piece.clear();
                }
                node = 510;
            }
        }
    }
    if (!piece.empty()) {
        run.writes.push_back(piece.size());
        run.out.insert(run.out.end(), piece.begin(), piece.end());
    }
    run.result = {1, {}};
    return run;
}

enum class TreeKind { Proper, Random, RandomWithBadIndices, DeepComb, Loops, ShortCodes, FixedLength };

// The tree as a chunk stores it: 16 bytes a node, its 1-child then its 0-child last.
Buffer treeOf(const std::int32_t (&kids)[kAudioTreeNodes][2]) {
    Buffer tree;
    for (int n = 0; n < kAudioTreeNodes; ++n) {
        put32(tree, 0);
        put32(tree, 0);
        put32(tree, kids[n][1]);
        put32(tree, kids[n][0]);
    }
    return tree;
}

Buffer randomTree(TreeKind kind, std::mt19937& rng) {
    if (kind == TreeKind::Proper) {
        Buffer chunk = packAudio(noiseBytes(rng() % 2000, static_cast<unsigned>(rng())), kHuffman);
        chunk.resize(kAudioTreeBytes);
        return chunk;
    }
    std::uniform_int_distribution<int> any(0, 510), leaf(0, 255), inner(256, 510), pct(0, 99);
    const std::int32_t bad[] = {-1, 511, 512, 100000, INT32_MIN, INT32_MAX};
    std::int32_t kids[kAudioTreeNodes][2];
    for (int n = 0; n < kAudioTreeNodes; ++n) {
        for (int i = 0; i < 2; ++i) {
            switch (kind) {
            case TreeKind::Random: kids[n][i] = any(rng); break;
            case TreeKind::RandomWithBadIndices: kids[n][i] = pct(rng) < 3 ? bad[rng() % 6] : any(rng); break;
            case TreeKind::DeepComb:  // codes up to 40 bits: 1...10 walks down the comb
                kids[n][i] = i == 1 ? (n > 470 ? n - 1 : leaf(rng)) : leaf(rng);
                break;
            case TreeKind::Loops: kids[n][i] = pct(rng) < 8 ? leaf(rng) : inner(rng); break;
            case TreeKind::ShortCodes: kids[n][i] = pct(rng) < 70 ? leaf(rng) : inner(rng); break;
            default: kids[n][i] = any(rng); break;
            }
        }
    }
    if (kind == TreeKind::FixedLength) {  // every code d bits long: code boundaries never drift
        const int d = 2 + static_cast<int>(rng() % 7);
        for (int h = 1; h < (1 << d); ++h)  // heap order from the root down
            for (int i = 0; i < 2; ++i) kids[511 - h][i] = 2 * h + i < (1 << d) ? 511 - (2 * h + i) : leaf(rng);
    }
    return treeOf(kids);
}

TEST(AudioHuffman, FastDecoderEqualsThePlainWalk) {
    std::mt19937 rng(20240611);
    constexpr int kKinds = 7;
    for (int iteration = 0; iteration < 420; ++iteration) {
        const auto kind = static_cast<TreeKind>(iteration % kKinds);
        const Buffer tree = randomTree(kind, rng);
        // Short inputs take the plain walk only, medium ones the table, long
        // ones the two lanes as well.
        const std::size_t sizes[] = {rng() % 4096, 4096 + rng() % 5000, 9000 + rng() % 30000};
        Buffer code(sizes[(iteration / kKinds) % 3]);
        const bool ones = rng() % 2;  // mostly ones: long paths down the comb
        for (auto& b : code) b = static_cast<std::uint8_t>(ones && rng() % 8 ? 0xFF : rng());
        // Counts: small, around piece boundaries, long enough for both lanes, unbounded.
        const std::int32_t counts[] = {
            0,
            static_cast<std::int32_t>(rng() % 20),
            static_cast<std::int32_t>(rng() % 40000),
            static_cast<std::int32_t>(10000 * (1 + rng() % 3)) - 1 + static_cast<std::int32_t>(rng() % 3),
            static_cast<std::int32_t>(60000 + rng() % 200000),
            INT32_MAX,
            INT32_MAX};
        const std::int32_t count = counts[rng() % 7];
        const Buffer chunk = cat({tree, le32(count), code});

        const Trace want = referenceHuffman(chunk);
        const Trace got = unpack(chunk, kHuffman);
        SCOPED_TRACE("iteration " + std::to_string(iteration) + ", count " + std::to_string(count) + ", " +
                     std::to_string(code.size()) + " code bytes");
        ASSERT_EQ(got.result.code, want.result.code);
        ASSERT_EQ(got.result.message, want.result.message);
        ASSERT_EQ(got.out, want.out);
        ASSERT_EQ(got.writes, want.writes);
        ASSERT_EQ(got.maximum, want.maximum);
        ASSERT_EQ(got.positions, want.positions);
    }
}

// Real audio through a proper tree: long enough for both lanes, with counts
// that end the track inside and right at the end of the code bits.
TEST(AudioHuffman, FastDecoderEqualsThePlainWalkOnAudio) {
    const Buffer wav = tone(150000, 9);
    const Buffer chunk = packAudio(wav, kHuffman);
    for (std::int32_t count : {150000, 149999, 70000, 66559, 120000, 150001, INT32_MAX}) {
        Buffer c = chunk;
        for (int i = 0; i < 4; ++i)
            c[kAudioTreeBytes + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
        const Trace want = referenceHuffman(c);
        const Trace got = unpack(c, kHuffman);
        SCOPED_TRACE(count);
        ASSERT_EQ(got.result.code, 1);
        ASSERT_EQ(got.out, want.out);
        ASSERT_EQ(got.writes, want.writes);
        ASSERT_EQ(got.positions, want.positions);
    }
}

// A comb: symbol k (k < 24) is k ones and a zero, symbol 24 is 24 ones, so
// every code length from 1 to 24 bits is there, shorter and longer than one
// lookup. The 0-child at depth `badDepth` (if any) points outside the tree.
Buffer combTree(int badDepth = -1) {
    std::int32_t kids[kAudioTreeNodes][2] = {};
    for (int d = 0; d < 24; ++d) {
        const int node = 510 - d;
        kids[node][0] = d == badDepth ? 600 : d;
        kids[node][1] = d == 23 ? 24 : node - 1;
    }
    return treeOf(kids);
}

// Codes of the comb, most significant bit first.
struct CombStream {
    Buffer code;
    std::int32_t symbols = 0;
    void put(int symbol) {
        for (int i = 0; i < symbol + (symbol < 24); ++i) bit(i < symbol);
        ++symbols;
    }
    void bit(bool one) {
        if (bits % 8 == 0) code.push_back(0);
        if (one) code.back() |= static_cast<std::uint8_t>(0x80 >> (bits % 8));
        ++bits;
    }
    std::size_t bits = 0;
};

// Where the lanes hand over: codes of every length, the count or the input
// ending inside a lookup's symbols or inside a code, and a bad code in each
// lane's stretch of the first round and in a later one, against the plain walk
// (the same bytes, pieces, steps and error).
TEST(AudioHuffman, FastDecoderEqualsThePlainWalkAcrossLanes) {
    // Symbol k with chance 2^-(k+1) up to 22, and every 64th symbol one of all
    // but 23 in turn (24 takes as many bits), so that each length comes often.
    std::mt19937 rng(32);
    CombStream s;
    for (int i = 0; s.code.size() < 300000; ++i) {
        int k = 0;
        if (i % 64 == 0) {
            k = (i / 64) % 24 == 23 ? 24 : (i / 64) % 24;
        } else {
            while (k < 22 && rng() % 2) ++k;
        }
        s.put(k);
    }
    // The one code never written, made bad, at `at` bytes of input: zeros end
    // the code that stands there, then 23 ones and a zero.
    constexpr std::size_t kStretch = 8192;  // the input each lane takes in a round
    const auto withBadCode = [&](std::size_t at) {
        Buffer code = s.code;
        code[at] = 0x00, code[at + 1] = 0xFF, code[at + 2] = 0xFF, code[at + 3] = 0xFE;
        return cat({combTree(23), le32(INT32_MAX), code});
    };
    const struct {
        const char* name;
        Buffer chunk;
    } cases[] = {
        {"whole track", cat({combTree(), le32(s.symbols), s.code})},
        {"count past the input", cat({combTree(), le32(INT32_MAX), s.code})},
        {"count inside a lookup", cat({combTree(), le32(s.symbols - 2), s.code})},
        {"count a few rounds in", cat({combTree(), le32(500001), s.code})},
        {"input ends inside a code",
         cat({combTree(), le32(INT32_MAX), Buffer(s.code.begin(), s.code.begin() + 250001)})},
        {"bad code in the exact lane", withBadCode(1000)},
        {"bad code in the second lane", withBadCode(kStretch + 1000)},
        {"bad code in the third lane", withBadCode(2 * kStretch + 1000)},
        {"bad code at a lane's start", withBadCode(kStretch - 2)},
        {"bad code rounds later", withBadCode(150000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace want = referenceHuffman(c.chunk);
        const Trace got = unpack(c.chunk, kHuffman);
        ASSERT_EQ(got.result.code, want.result.code);
        ASSERT_EQ(got.result.message, want.result.message);
        ASSERT_EQ(got.out, want.out);
        ASSERT_EQ(got.writes, want.writes);
        ASSERT_EQ(got.positions, want.positions);
    }
}

}  // namespace
}  // namespace rec
