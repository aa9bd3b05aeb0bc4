#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio_pack.h"
#include "audio_sink.h"
#include "audio_unpack.h"

namespace rec {
namespace {

using Buffer = std::vector<std::uint8_t>;

constexpr std::int32_t kStored = 1, kZlib = 2, kHuffman = 0;

void put32(Buffer& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

Buffer cat(std::initializer_list<Buffer> parts) {
    Buffer out;
    for (const Buffer& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Buffer le32(std::int32_t v) {
    Buffer b;
    put32(b, v);
    return b;
}

Buffer zlibStream(const Buffer& data) {
    Buffer out(compressBound(static_cast<uLong>(data.size())));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// 16-bit mono samples: a tone with a little noise, like a recorded voice track.
Buffer tone(std::size_t bytes, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    Buffer out(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const double t = static_cast<double>(i / 2) / 22050.0;
        const int s =
            static_cast<int>(6000 * std::sin(2 * std::numbers::pi * 440 * t)) + noise(rng);
        out[i] = static_cast<std::uint8_t>(s & 0xFF);
        out[i + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
    if (bytes % 2) out.back() = 0x5A;
    return out;
}

// A square wave: audio that deflate shrinks well, so zlib chunks are full.
Buffer square(std::size_t bytes) {
    Buffer out(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = (i / 2) % 100 < 50 ? (i % 2 ? 0x10 : 0x00) : (i % 2 ? 0xF0 : 0x00);
    return out;
}

Buffer noiseBytes(std::size_t bytes, unsigned seed = 2) {
    std::mt19937 rng(seed);
    Buffer out(bytes);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

// Everything unpackAudio did, in order.
struct Trace {
    AudioUnpackResult result{0, {}};
    Buffer out;
    std::vector<std::size_t> writes;
    int maximum = -1;
    std::vector<int> positions;
};

class RecordingSink : public AudioSink {
  public:
    explicit RecordingSink(Trace& run, int failAt = -1) : run_(run), failAt_(failAt) {}
    bool write(Bytes data) override {
        if (static_cast<int>(run_.writes.size()) == failAt_) return false;
        run_.writes.push_back(data.size());
        run_.out.insert(run_.out.end(), data.begin(), data.end());
        return true;
    }

  private:
    Trace& run_;
    int failAt_;
};

Trace unpack(const Buffer& chunk, std::int32_t coding, int failAt = -1) {
    Trace run;
    RecordingSink sink(run, failAt);
    AudioProgress progress;
    progress.begin = [&](int maximum) {
        EXPECT_EQ(run.maximum, -1) << "begin called twice";
        run.maximum = maximum;
    };
    progress.step = [&](int position) { run.positions.push_back(position); };
    run.result = unpackAudio(chunk, coding, sink, &progress);
    return run;
}

TEST(AudioRoundTrip, EveryCodingGivesBackTheTrack) {
    const struct {
        const char* name;
        Buffer wav;
    } tracks[] = {
        {"empty", {}},
        {"one byte", {0x80}},
        {"10000 bytes", tone(10000)},
        {"125000 bytes", tone(125000)},
        {"125000 bytes of noise", noiseBytes(125000)},
        {"260001 bytes", tone(260001, 7)},
    };
    for (std::int32_t coding : {kStored, kZlib, kHuffman, 3, -1}) {
        for (const auto& t : tracks) {
            SCOPED_TRACE(std::string(t.name) + ", coding " + std::to_string(coding));
            const Trace run = unpack(packAudio(t.wav, coding), coding);
            EXPECT_EQ(run.result.code, 1) << run.result.message;
            EXPECT_EQ(run.result.message, "");
            EXPECT_EQ(run.out, t.wav);
        }
    }
}

TEST(AudioPack, ZlibChunksStayWithinTheLimits) {
    for (const Buffer& wav : {noiseBytes(400000), tone(400000)}) {
        const Buffer chunk = packAudio(wav, kZlib);
        std::size_t at = 4;
        std::int32_t count = loadI32(chunk.data());
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t size = loadI32(chunk.data() + at);
            EXPECT_LE(size, kAudioZlibMaxInput);
            Buffer inflated(kAudioZlibMaxOutput);
            uLongf length = static_cast<uLongf>(inflated.size());
            EXPECT_EQ(uncompress(inflated.data(), &length, chunk.data() + at + 4,
                                 static_cast<uLong>(size)),
                      Z_OK);
            at += 4 + static_cast<std::size_t>(size);
        }
        EXPECT_EQ(at, chunk.size());
    }
    // Compressible audio fills whole chunks.
    EXPECT_EQ(loadI32(packAudio(square(250000), kZlib).data()), 2);
}

TEST(AudioPack, HuffmanTreeHasTheLayoutThePlayerWalks) {
    const Buffer chunk = packAudio(tone(5000), kHuffman);
    ASSERT_GE(chunk.size(), kAudioTreeBytes + 4);
    std::vector<int> parents(kAudioTreeNodes, 0);
    for (int n = 256; n < kAudioTreeNodes; ++n) {
        for (int field : {8, 12}) {
            const std::int32_t child = loadI32(chunk.data() + 16 * n + field);
            ASSERT_GE(child, 0);
            ASSERT_LT(child, n) << "children are made before their parent";
            ++parents[static_cast<std::size_t>(child)];
        }
    }
    for (int n = 0; n < kAudioTreeNodes - 1; ++n)
        EXPECT_EQ(parents[static_cast<std::size_t>(n)], 1) << n;
    EXPECT_EQ(loadI32(chunk.data() + kAudioTreeBytes), 5000);
}

// The progress bar and the pieces as the player makes them.
TEST(AudioProgressSteps, FollowThePlayer) {
    const struct {
        const char* name;
        std::int32_t coding;
        Buffer wav;
        int maximum;
        std::vector<int> positions;
        std::vector<std::size_t> writes;
    } cases[] = {
        {"stored 25000", kStored, tone(25000), 3, {0, 1}, {10000, 10000, 5000}},
        {"stored 10000", kStored, tone(10000), 2, {0}, {10000}},
        {"stored 9999", kStored, tone(9999), 1, {}, {9999}},
        {"stored empty", kStored, {}, 1, {}, {}},
        {"zlib empty", kZlib, {}, 1, {}, {}},
        {"zlib three chunks", kZlib, square(300000), 4, {0, 1, 2}, {125000, 125000, 50000}},
        // Huffman: +1 per full piece, but the piece that ends the track is only
        // written after decoding stops.
        {"huffman 25000", kHuffman, tone(25000), 3, {1, 2}, {10000, 10000, 5000}},
        {"huffman 20000", kHuffman, tone(20000), 3, {1}, {10000, 10000}},
        {"huffman 10000", kHuffman, tone(10000), 2, {}, {10000}},
        {"huffman 9999", kHuffman, tone(9999), 1, {}, {9999}},
        {"huffman empty", kHuffman, {}, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace run = unpack(packAudio(c.wav, c.coding), c.coding);
        EXPECT_EQ(run.result.code, 1) << run.result.message;
        EXPECT_EQ(run.maximum, c.maximum);
        EXPECT_EQ(run.positions, c.positions);
        EXPECT_EQ(run.writes, c.writes);
        EXPECT_EQ(run.out, c.wav);
    }
}

TEST(AudioProgressSteps, AreOptional) {
    const Buffer wav = tone(25000);
    for (std::int32_t coding : {kStored, kZlib, kHuffman}) {
        MemoryAudioSink sink;
        AudioProgress empty;
        EXPECT_EQ(unpackAudio(packAudio(wav, coding), coding, sink, &empty).code, 1);
        EXPECT_EQ(unpackAudio(packAudio(wav, coding), coding, sink).code, 1);
        EXPECT_EQ(sink.bytes().size(), 2 * wav.size());
    }
}

TEST(AudioZlib, InflatedChunkIsLimitedTo125000Bytes) {
    const Buffer exact(125000, 0x11), over(125001, 0x11);
    const Buffer streamExact = zlibStream(exact), streamOver = zlibStream(over);
    const Buffer good =
        cat({le32(1), le32(static_cast<std::int32_t>(streamExact.size())), streamExact});
    Trace run = unpack(good, kZlib);
    EXPECT_EQ(run.result.code, 1);
    EXPECT_EQ(run.out, exact);

    // A good chunk first: the bytes already written stay, as in the player.
    const Buffer bad =
        cat({le32(2), le32(static_cast<std::int32_t>(streamExact.size())), streamExact,
             le32(static_cast<std::int32_t>(streamOver.size())), streamOver});
    run = unpack(bad, kZlib);
    EXPECT_EQ(run.result.code, -1);
    EXPECT_EQ(run.result.message, "解压缩2失败");
    EXPECT_EQ(run.out, exact);
    EXPECT_EQ(run.positions, std::vector<int>{0});
}

// A three-leaf tree: 'A' = 1, 'B' = 01, 'C' = 00.
Buffer smallTree() {
    Buffer tree;
    for (int n = 0; n < kAudioTreeNodes; ++n) {
        std::int32_t one = -1, zero = -1;
        if (n == 510) one = 'A', zero = 509;
        if (n == 509) one = 'B', zero = 'C';
        put32(tree, 0);
        put32(tree, 0);
        put32(tree, one);
        put32(tree, zero);
    }
    return tree;
}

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

// Chunks that break the layout: -1 with one line naming the field, never more.
TEST(AudioMalformed, GivesAClearError) {
    Buffer tree = smallTree();
    Buffer badRoot = smallTree();
    auto setChild = [](Buffer& t, int node, int field, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            t[static_cast<std::size_t>(16 * node + field + i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    setChild(badRoot, 510, 8, 511);
    Buffer badDeep = smallTree();
    setChild(badDeep, 509, 12, INT32_MIN);
    const Buffer stream = zlibStream(tone(300));

    const struct {
        const char* name;
        std::int32_t coding;
        Buffer chunk;
        std::string message;
    } cases[] = {
        {"stored, empty",
         kStored,
         {},
         "audio chunk: stored length at offset 0 is cut off (the chunk has 0 bytes)"},
        {"stored, cut count",
         kStored,
         {1, 0, 0},
         "audio chunk: stored length at offset 0 is cut off (the chunk has 3 bytes)"},
        {"stored, negative", kStored, le32(-1), "audio chunk: stored length -1 is negative"},
        {"stored, huge", kStored, cat({le32(99999999), Buffer(10)}),
         "audio chunk: stored length 99999999 does not fit the chunk of 14 bytes"},
        {"stored, one over", kStored, cat({le32(11), Buffer(10)}),
         "audio chunk: stored length 11 does not fit the chunk of 14 bytes"},
        {"zlib, empty",
         kZlib,
         {},
         "audio chunk: zlib chunk count at offset 0 is cut off (the chunk has 0 bytes)"},
        {"zlib, negative count", kZlib, le32(-3), "audio chunk: zlib chunk count -3 is negative"},
        {"zlib, huge count", kZlib, cat({le32(INT32_MAX), Buffer(8)}),
         "audio chunk: zlib chunk count 2147483647 does not fit the chunk of 12 bytes"},
        {"zlib, cut size", kZlib,
         cat({le32(2), le32(static_cast<std::int32_t>(stream.size())), stream, {1, 2}}),
         "audio chunk: size of zlib chunk 1 at offset " + std::to_string(8 + stream.size()) +
             " is cut off (the chunk has " + std::to_string(10 + stream.size()) + " bytes)"},
        {"zlib, negative size", kZlib, cat({le32(1), le32(-5)}),
         "audio chunk: zlib chunk 0 size -5 is negative"},
        {"zlib, size over 100000", kZlib, cat({le32(1), le32(100001), Buffer(100001)}),
         "audio chunk: zlib chunk 0 size 100001 is above 100000"},
        {"zlib, size past the end", kZlib, cat({le32(1), le32(50), Buffer(10)}),
         "audio chunk: zlib chunk 0 size 50 does not fit the 10 bytes left at offset 8"},
        {"zlib, empty stream", kZlib, cat({le32(1), le32(0)}), "解压缩2失败"},
        {"zlib, corrupt stream", kZlib,
         cat({le32(1), le32(6), {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}}), "解压缩2失败"},
        {"huffman, cut tree", kHuffman, Buffer(100),
         "audio chunk: code tree of 8176 bytes does not fit the chunk of 100 bytes"},
        {"huffman, cut count", kHuffman, cat({tree, {1, 2}}),
         "audio chunk: Huffman byte count at offset 8176 is cut off (the chunk has 8178 bytes)"},
        {"huffman, negative count", kHuffman, cat({tree, le32(-1)}),
         "audio chunk: Huffman byte count -1 is negative"},
        {"huffman, bad child at the root", kHuffman, cat({badRoot, le32(5), {0x80}}),
         "audio chunk: Huffman node 510 has 1-child 511, outside the tree (0 to 510)"},
        {"huffman, bad child deeper", kHuffman, cat({badDeep, le32(5), {0xA7}}),
         "audio chunk: Huffman node 509 has 0-child -2147483648, outside the tree (0 to 510)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace run = unpack(c.chunk, c.coding);
        EXPECT_EQ(run.result.code, -1);
        EXPECT_EQ(run.result.message, c.message);
    }
    // A bad index that decoding never reaches does no harm.
    const Trace run = unpack(cat({badDeep, le32(2), {0xC0}}), kHuffman);
    EXPECT_EQ(run.result.code, 1);
    EXPECT_EQ(std::string(run.out.begin(), run.out.end()), "AA");
}

TEST(AudioMalformed, EveryTruncationIsHandled) {
    const Buffer wav = tone(3000, 3);
    for (std::int32_t coding : {kStored, kZlib}) {
        const Buffer chunk = packAudio(wav, coding);
        for (std::size_t n = 0; n < chunk.size(); ++n) {
            const Trace run = unpack(
                Buffer(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n)), coding);
            EXPECT_EQ(run.result.code, -1) << "coding " << coding << ", " << n << " bytes";
            EXPECT_FALSE(run.result.message.empty());
        }
    }
    // Huffman: cut in the header fails; cut in the code bits gives a prefix of the track.
    const Buffer chunk = packAudio(wav, kHuffman);
    const std::size_t header = kAudioTreeBytes + 4;
    std::vector<std::size_t> cuts{0, 1, 16, kAudioTreeBytes - 1, kAudioTreeBytes, header - 1};
    for (std::size_t n = header; n <= chunk.size(); ++n) cuts.push_back(n);
    std::size_t previous = 0;
    for (std::size_t n : cuts) {
        const Trace run =
            unpack(Buffer(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n)), kHuffman);
        if (n < header) {
            EXPECT_EQ(run.result.code, -1) << n;
            continue;
        }
        EXPECT_EQ(run.result.code, 1) << n;
        ASSERT_LE(run.out.size(), wav.size());
        if (n == chunk.size()) {
            EXPECT_EQ(run.out.size(), wav.size());
        }
        EXPECT_TRUE(std::equal(run.out.begin(), run.out.end(), wav.begin())) << n;
        EXPECT_GE(run.out.size(), previous) << n;
        previous = run.out.size();
    }
}

TEST(AudioSinkFailure, StopsWithAClearError) {
    const Buffer wav = square(300000);
    for (std::int32_t coding : {kStored, kZlib, kHuffman}) {
        for (int failAt : {0, 1, 2}) {
            SCOPED_TRACE("coding " + std::to_string(coding) + ", write " + std::to_string(failAt));
            const Trace run = unpack(packAudio(wav, coding), coding, failAt);
            EXPECT_EQ(run.result.code, -1);
            EXPECT_NE(run.result.message.find("writing"), std::string::npos) << run.result.message;
            EXPECT_EQ(run.writes.size(), static_cast<std::size_t>(failAt));
        }
    }
}

TEST(FileAudioSinkTest, WritesThroughAStreamOrADescriptor) {
    const Buffer wav = tone(30001);
    const Buffer chunk = packAudio(wav, kHuffman);
    auto readBack = [](std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        Buffer b;
        for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<std::uint8_t>(c));
        return b;
    };
    std::FILE* viaStream = std::tmpfile();
    std::FILE* viaFd = std::tmpfile();
    ASSERT_TRUE(viaStream && viaFd);
    FileAudioSink streamSink(viaStream);
    FileAudioSink fdSink(fileno(viaFd));
    EXPECT_EQ(unpackAudio(chunk, kHuffman, streamSink).code, 1);
    EXPECT_EQ(unpackAudio(chunk, kHuffman, fdSink).code, 1);
    EXPECT_EQ(readBack(viaStream), wav);
    EXPECT_EQ(readBack(viaFd), wav);
    std::fclose(viaStream);
    std::fclose(viaFd);

    const int readOnly = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    FileAudioSink refusing(readOnly);
    EXPECT_EQ(unpackAudio(packAudio(wav, kStored), kStored, refusing).code, -1);
    ::close(readOnly);
    FileAudioSink none(-1);
    EXPECT_FALSE(none.write(wav));
}

// ---- The fast Huffman decoder against the plain walk ------------------------

// The walk exactly as the player does it: byte by byte, most significant bit
// first, back to the root after each leaf, 10000-byte pieces.
Trace referenceHuffman(const Buffer& chunk) {
    Trace run;
    auto child = [&](int node, int bit) {
        return loadI32(chunk.data() + 16 * node + (bit ? 8 : 12));
    };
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
                run.result = {-1, "audio chunk: Huffman node " + std::to_string(node) + " has " +
                                      std::to_string(bit) + "-child " + std::to_string(next) +
                                      ", outside the tree (0 to 510)"};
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

enum class TreeKind {
    Proper,
    Random,
    RandomWithBadIndices,
    DeepComb,
    Loops,
    ShortCodes,
    FixedLength
};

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
                case TreeKind::Random:
                    kids[n][i] = any(rng);
                    break;
                case TreeKind::RandomWithBadIndices:
                    kids[n][i] = pct(rng) < 3 ? bad[rng() % 6] : any(rng);
                    break;
                case TreeKind::DeepComb:  // codes up to 40 bits: 1...10 walks down the comb
                    kids[n][i] = i == 1 ? (n > 470 ? n - 1 : leaf(rng)) : leaf(rng);
                    break;
                case TreeKind::Loops:
                    kids[n][i] = pct(rng) < 8 ? leaf(rng) : inner(rng);
                    break;
                case TreeKind::ShortCodes:
                    kids[n][i] = pct(rng) < 70 ? leaf(rng) : inner(rng);
                    break;
                default:
                    kids[n][i] = any(rng);
                    break;
            }
        }
    }
    if (kind == TreeKind::FixedLength) {  // every code d bits long: code boundaries never drift
        const int d = 2 + static_cast<int>(rng() % 7);
        for (int h = 1; h < (1 << d); ++h)  // heap order from the root down
            for (int i = 0; i < 2; ++i)
                kids[511 - h][i] = 2 * h + i < (1 << d) ? 511 - (2 * h + i) : leaf(rng);
    }
    Buffer tree;
    for (int n = 0; n < kAudioTreeNodes; ++n) {
        put32(tree, 0);
        put32(tree, 0);
        put32(tree, kids[n][1]);
        put32(tree, kids[n][0]);
    }
    return tree;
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
        const std::int32_t counts[] = {0,
                                       static_cast<std::int32_t>(rng() % 20),
                                       static_cast<std::int32_t>(rng() % 40000),
                                       static_cast<std::int32_t>(10000 * (1 + rng() % 3)) - 1 +
                                           static_cast<std::int32_t>(rng() % 3),
                                       static_cast<std::int32_t>(60000 + rng() % 200000),
                                       INT32_MAX,
                                       INT32_MAX};
        const std::int32_t count = counts[rng() % 7];
        const Buffer chunk = cat({tree, le32(count), code});

        const Trace want = referenceHuffman(chunk);
        const Trace got = unpack(chunk, kHuffman);
        SCOPED_TRACE("iteration " + std::to_string(iteration) + ", count " + std::to_string(count) +
                     ", " + std::to_string(code.size()) + " code bytes");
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

}  // namespace
}  // namespace rec
