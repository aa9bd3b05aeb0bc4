/*
 * Checks packing and unpacking of audio against each other and against fixed expectations: the
 * chunk layout, the sizes of the writes, the progress steps and the exact error texts. Most cases
 * pass a chunk to unpack and compare the Trace it returns. Valid chunks mostly come from
 * packAudio, while broken ones are put together from le32 fields and raw bytes, or cut out of a
 * packed chunk. The last tests make the output refuse data and run the file sink on real
 * descriptors.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/audio_pack.h"
#include "format/audio_sink.h"
#include "format/audio_unpack.h"
#include "tests/format/audio_fixture.h"

namespace rec {
namespace {

using testing::Buffer;
using testing::cat;
using testing::kHuffman;
using testing::kStored;
using testing::kZlib;
using testing::le32;
using testing::noiseBytes;
using testing::smallTree;
using testing::square;
using testing::tone;
using testing::Trace;
using testing::unpack;
using testing::zlibStream;

// The lengths sit on the limits of the codings: 10000 bytes is one full stored or Huffman piece,
// 125000 is one full inflated zlib chunk, and 260001 is odd and needs more than two such chunks.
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
    // 3 and -1 have no named constant, yet they must round-trip too, so packAudio and unpackAudio
    // have to agree on how they treat an unlisted coding.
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
    // Noise hardly deflates, so the limit on the compressed size forces shorter chunks there; the
    // tone is the more ordinary case.
    for (const Buffer& wav : {noiseBytes(400000), tone(400000)}) {
        const Buffer chunk = packAudio(wav, kZlib);
        // The layout is a 4-byte chunk count, then for each chunk a 4-byte size and its zlib
        // stream, so the first size stands at offset 4.
        std::size_t at = 4;
        std::int32_t count = loadI32(chunk.data());
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t size = loadI32(chunk.data() + at);
            EXPECT_LE(size, kAudioZlibMaxInput);
            // The buffer is exactly the output limit: a chunk that inflates to more makes
            // uncompress return an error instead of Z_OK.
            Buffer inflated(kAudioZlibMaxOutput);
            uLongf length = static_cast<uLongf>(inflated.size());
            EXPECT_EQ(uncompress(inflated.data(), &length, chunk.data() + at + 4, static_cast<uLong>(size)), Z_OK);
            at += 4 + static_cast<std::size_t>(size);
        }
        // The sizes must add up to the whole chunk, with no bytes left over after the last stream.
        EXPECT_EQ(at, chunk.size());
    }
    // Compressible audio fills whole chunks.
    EXPECT_EQ(loadI32(packAudio(square(250000), kZlib).data()), 2);
}

// Nodes 0 to 255 are the leaves, one for each byte value, and 256 to 510 the inner nodes. The 255
// inner nodes hold 510 child links, just enough to give each node but the root one parent.
TEST(AudioPack, HuffmanTreeHasTheLayoutThePlayerWalks) {
    const Buffer chunk = packAudio(tone(5000), kHuffman);
    ASSERT_GE(chunk.size(), kAudioTreeBytes + 4);
    std::vector<int> parents(kAudioTreeNodes, 0);
    for (int n = 256; n < kAudioTreeNodes; ++n) {
        // A node takes 16 bytes, with its 1-child at offset 8 and its 0-child at offset 12.
        for (int field : {8, 12}) {
            const std::int32_t child = loadI32(chunk.data() + 16 * n + field);
            ASSERT_GE(child, 0);
            // A child below its parent rules out loops, so a walk from 510 must end in a leaf.
            // Together with the check above it also keeps the index into parents in range, which
            // is why both are ASSERTs.
            ASSERT_LT(child, n) << "children are made before their parent";
            ++parents[static_cast<std::size_t>(child)];
        }
    }
    // The root, 510, is left out because it has no parent. A count of 0 means a byte value no code
    // reaches, and 2 means a shared node.
    for (int n = 0; n < kAudioTreeNodes - 1; ++n) EXPECT_EQ(parents[static_cast<std::size_t>(n)], 1) << n;
    // The field after the tree counts the bytes of the track, not the code bits.
    EXPECT_EQ(loadI32(chunk.data() + kAudioTreeBytes), 5000);
}

// The progress bar and the pieces as the player makes them.
TEST(AudioProgressSteps, FollowThePlayer) {
    const struct {
        const char* name;
        std::int32_t coding;
        Buffer wav;
        // Stored and Huffman use size / 10000 + 1, so 9999 gives 1, 10000 gives 2 and 25000 gives
        // 3. Zlib uses the chunk count + 1, so three chunks give 4.
        int maximum;
        // Stored steps number the full pieces from 0, and zlib steps number the chunks from 0, the
        // short last one included. Huffman starts at 1 and has no step for the piece that ends the
        // track, so 20000 bytes give two writes but only {1}.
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
        // Neither callback is set here, and the second call passes no progress at all; both must
        // unpack as usual.
        AudioProgress empty;
        EXPECT_EQ(unpackAudio(packAudio(wav, coding), coding, sink, &empty).code, 1);
        EXPECT_EQ(unpackAudio(packAudio(wav, coding), coding, sink).code, 1);
        // Both runs append to the same sink, hence twice the track.
        EXPECT_EQ(sink.bytes().size(), 2 * wav.size());
    }
}

TEST(AudioZlib, InflatedChunkIsLimitedTo125000Bytes) {
    // A run of one value deflates to very little, so only the inflated size separates the two
    // streams: 125000 passes and 125001 fails.
    const Buffer exact(125000, 0x11), over(125001, 0x11);
    const Buffer streamExact = zlibStream(exact), streamOver = zlibStream(over);
    const Buffer good = cat({le32(1), le32(static_cast<std::int32_t>(streamExact.size())), streamExact});
    Trace run = unpack(good, kZlib);
    EXPECT_EQ(run.result.code, 1);
    EXPECT_EQ(run.out, exact);

    // A good chunk first: the bytes already written stay, as in the player.
    const Buffer bad = cat({le32(2), le32(static_cast<std::int32_t>(streamExact.size())), streamExact,
                            le32(static_cast<std::int32_t>(streamOver.size())), streamOver});
    run = unpack(bad, kZlib);
    EXPECT_EQ(run.result.code, -1);
    // The 2 is part of a fixed text and not a chunk number: AudioMalformed expects the same words
    // when the chunk holds a single stream.
    EXPECT_EQ(run.result.message, "解压缩2失败");
    EXPECT_EQ(run.out, exact);
    // The good chunk made step 0; the failing one makes none.
    EXPECT_EQ(run.positions, std::vector<int>{0});
}

// Chunks that break the layout: -1 with one line naming the field, never more.
TEST(AudioMalformed, GivesAClearError) {
    Buffer tree = smallTree();
    Buffer badRoot = smallTree();
    // Overwrites one child link in place, lowest byte first: field 8 is the 1-child and field 12
    // the 0-child.
    auto setChild = [](Buffer& t, int node, int field, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            t[static_cast<std::size_t>(16 * node + field + i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    // 511 is one past the last node, the smallest index that is too large.
    setChild(badRoot, 510, 8, 511);
    Buffer badDeep = smallTree();
    // Replaces 'C', so only the code 00 runs into the bad link; 1 and 01 still decode.
    setChild(badDeep, 509, 12, INT32_MIN);
    const Buffer stream = zlibStream(tone(300));

    const struct {
        const char* name;
        std::int32_t coding;
        Buffer chunk;
        // Compared in full, so a change to the wording or to a number in unpackAudio's errors has
        // to be made here as well. The offsets include the 4-byte fields: a stored length with 10
        // bytes behind it makes a chunk of 14.
        std::string message;
    } cases[] = {
        {"stored, empty", kStored, {}, "audio chunk: stored length at offset 0 is cut off (the chunk has 0 bytes)"},
        {"stored, cut count",
         kStored,
         {1, 0, 0},
         "audio chunk: stored length at offset 0 is cut off (the chunk has 3 bytes)"},
        {"stored, negative", kStored, le32(-1), "audio chunk: stored length -1 is negative"},
        {"stored, huge", kStored, cat({le32(99999999), Buffer(10)}),
         "audio chunk: stored length 99999999 does not fit the chunk of 14 bytes"},
        {"stored, one over", kStored, cat({le32(11), Buffer(10)}),
         "audio chunk: stored length 11 does not fit the chunk of 14 bytes"},
        {"zlib, empty", kZlib, {}, "audio chunk: zlib chunk count at offset 0 is cut off (the chunk has 0 bytes)"},
        {"zlib, negative count", kZlib, le32(-3), "audio chunk: zlib chunk count -3 is negative"},
        {"zlib, huge count", kZlib, cat({le32(INT32_MAX), Buffer(8)}),
         "audio chunk: zlib chunk count 2147483647 does not fit the chunk of 12 bytes"},
        {"zlib, cut size", kZlib, cat({le32(2), le32(static_cast<std::int32_t>(stream.size())), stream, {1, 2}}),
         "audio chunk: size of zlib chunk 1 at offset " + std::to_string(8 + stream.size()) +
             " is cut off (the chunk has " + std::to_string(10 + stream.size()) + " bytes)"},
        {"zlib, negative size", kZlib, cat({le32(1), le32(-5)}), "audio chunk: zlib chunk 0 size -5 is negative"},
        {"zlib, size over 100000", kZlib, cat({le32(1), le32(100001), Buffer(100001)}),
         "audio chunk: zlib chunk 0 size 100001 is above 100000"},
        {"zlib, size past the end", kZlib, cat({le32(1), le32(50), Buffer(10)}),
         "audio chunk: zlib chunk 0 size 50 does not fit the 10 bytes left at offset 8"},
        {"zlib, empty stream", kZlib, cat({le32(1), le32(0)}), "解压缩2失败"},
        {"zlib, corrupt stream", kZlib, cat({le32(1), le32(6), {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}}), "解压缩2失败"},
        {"huffman, cut tree", kHuffman, Buffer(100),
         "audio chunk: code tree of 8176 bytes does not fit the chunk of 100 bytes"},
        {"huffman, cut count", kHuffman, cat({tree, {1, 2}}),
         "audio chunk: Huffman byte count at offset 8176 is cut off (the chunk has 8178 bytes)"},
        {"huffman, negative count", kHuffman, cat({tree, le32(-1)}), "audio chunk: Huffman byte count -1 is negative"},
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
    // 0xC0 is 11000000: the two ones give AA and use up the count of 2 before the zeros could lead
    // to the bad link.
    EXPECT_EQ(std::string(run.out.begin(), run.out.end()), "AA");
}

TEST(AudioMalformed, EveryTruncationIsHandled) {
    const Buffer wav = tone(3000, 3);
    for (std::int32_t coding : {kStored, kZlib}) {
        const Buffer chunk = packAudio(wav, coding);
        // Stops short of the full size, since only the whole chunk is valid: with stored and zlib,
        // any missing byte breaks a length or a count given earlier.
        for (std::size_t n = 0; n < chunk.size(); ++n) {
            const Trace run = unpack(Buffer(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n)), coding);
            EXPECT_EQ(run.result.code, -1) << "coding " << coding << ", " << n << " bytes";
            EXPECT_FALSE(run.result.message.empty());
        }
    }
    // Huffman: cut in the header fails; cut in the code bits gives a prefix of the track.
    const Buffer chunk = packAudio(wav, kHuffman);
    // The code bits start after the tree and the 4-byte count, at 8176 + 4 = 8180.
    const std::size_t header = kAudioTreeBytes + 4;
    // In the header a few cuts are enough: nothing at all, inside and after the first node, around
    // the end of the tree, and one byte short of the full count.
    std::vector<std::size_t> cuts{0, 1, 16, kAudioTreeBytes - 1, kAudioTreeBytes, header - 1};
    for (std::size_t n = header; n <= chunk.size(); ++n) cuts.push_back(n);
    std::size_t previous = 0;
    for (std::size_t n : cuts) {
        const Trace run = unpack(Buffer(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n)), kHuffman);
        if (n < header) {
            EXPECT_EQ(run.result.code, -1) << n;
            continue;
        }
        EXPECT_EQ(run.result.code, 1) << n;
        // Must stop the test on failure, because std::equal below takes its length from run.out
        // and would read past the end of wav.
        ASSERT_LE(run.out.size(), wav.size());
        if (n == chunk.size()) {
            EXPECT_EQ(run.out.size(), wav.size());
        }
        EXPECT_TRUE(std::equal(run.out.begin(), run.out.end(), wav.begin())) << n;
        // The cuts grow, so one more input byte may add output but must not take any away.
        EXPECT_GE(run.out.size(), previous) << n;
        previous = run.out.size();
    }
}

TEST(AudioSinkFailure, StopsWithAClearError) {
    // 300000 bytes make three zlib writes (125000, 125000, 50000), so failAt 2 still hits a real
    // write, the last one. The other codings write 30 pieces of 10000.
    const Buffer wav = square(300000);
    for (std::int32_t coding : {kStored, kZlib, kHuffman}) {
        for (int failAt : {0, 1, 2}) {
            SCOPED_TRACE("coding " + std::to_string(coding) + ", write " + std::to_string(failAt));
            const Trace run = unpack(packAudio(wav, coding), coding, failAt);
            EXPECT_EQ(run.result.code, -1);
            EXPECT_NE(run.result.message.find("writing"), std::string::npos) << run.result.message;
            // The sink logs only the writes it accepted, so this shows that the refusal came at
            // the intended write.
            EXPECT_EQ(run.writes.size(), static_cast<std::size_t>(failAt));
        }
    }
}

TEST(FileAudioSinkTest, WritesThroughAStreamOrADescriptor) {
    // Three full pieces and a single byte, so the file sinks also get a very short last write.
    const Buffer wav = tone(30001);
    const Buffer chunk = packAudio(wav, kHuffman);
    // Writing leaves the file position at the end, so it has to go back to the start before
    // reading. c is an int so that a 0xFF byte stays distinct from EOF.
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
    // The descriptor still belongs to viaFd; the sink writes beneath the stream, and readBack then
    // reads through it.
    FileAudioSink fdSink(fileno(viaFd));
    EXPECT_EQ(unpackAudio(chunk, kHuffman, streamSink).code, 1);
    EXPECT_EQ(unpackAudio(chunk, kHuffman, fdSink).code, 1);
    EXPECT_EQ(readBack(viaStream), wav);
    EXPECT_EQ(readBack(viaFd), wav);
    // The test owns both files and closes them while the sinks still exist, so a sink must not
    // touch its file when it is destroyed.
    std::fclose(viaStream);
    std::fclose(viaFd);

    // A descriptor opened for reading only makes the system refuse each write, which must come
    // back as -1 from unpackAudio.
    const int readOnly = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    FileAudioSink refusing(readOnly);
    EXPECT_EQ(unpackAudio(packAudio(wav, kStored), kStored, refusing).code, -1);
    ::close(readOnly);
    // No open file has descriptor -1, so write itself has to report the failure.
    FileAudioSink none(-1);
    EXPECT_FALSE(none.write(wav));
}

}  // namespace
}  // namespace rec
