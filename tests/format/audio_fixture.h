/*
 * Builds audio chunks field by field, makes sample tracks, and runs unpackAudio with its effects
 * logged. put32 and le32 write the integers, cat joins the parts, and unpack sends the chunk
 * through a RecordingSink. The sink and the progress callbacks fill the same Trace, which a test
 * then compares with what it expects. Random data comes from a seed, so a failing case repeats.
 */
#pragma once
// Helpers shared by the audio tests: chunk building, test tracks, and a sink
// that records everything unpackAudio does.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <random>
#include <vector>

#include "format/audio_sink.h"
#include "format/audio_unpack.h"

namespace rec::testing {

using Buffer = std::vector<std::uint8_t>;

inline constexpr std::int32_t kStored = 1, kZlib = 2, kHuffman = 0;

// Lowest byte first, through unsigned so that a negative value shifts as plain bits: 5000 (0x1388)
// becomes 88 13 00 00 and -1 becomes FF FF FF FF.
inline void put32(Buffer& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

inline Buffer cat(std::initializer_list<Buffer> parts) {
    Buffer out;
    for (const Buffer& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Buffer le32(std::int32_t v) {
    Buffer b;
    put32(b, v);
    return b;
}

inline Buffer zlibStream(const Buffer& data) {
    // compressBound covers the worst case, so compress2 has room; it sets size to the real length,
    // which the resize keeps.
    Buffer out(compressBound(static_cast<uLong>(data.size())));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// 16-bit mono samples: a tone with a little noise, like a recorded voice track.
inline Buffer tone(std::size_t bytes, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    Buffer out(bytes);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const double t = static_cast<double>(i / 2) / 22050.0;
        const int s = static_cast<int>(6000 * std::sin(2 * std::numbers::pi * 440 * t)) + noise(rng);
        out[i] = static_cast<std::uint8_t>(s & 0xFF);
        out[i + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
    if (bytes % 2) out.back() = 0x5A;
    return out;
}

// A square wave: audio that deflate shrinks well, so zlib chunks are full.
inline Buffer square(std::size_t bytes) {
    Buffer out(bytes);
    // Samples of 0x1000 and 0xF000 (4096 and -4096), 50 of each in turn, so the pattern repeats
    // after 200 bytes.
    for (std::size_t i = 0; i < bytes; ++i) out[i] = (i / 2) % 100 < 50 ? (i % 2 ? 0x10 : 0x00) : (i % 2 ? 0xF0 : 0x00);
    return out;
}

inline Buffer noiseBytes(std::size_t bytes, unsigned seed = 2) {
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
    // -1 until begin runs; unpack uses it to spot a second call.
    int maximum = -1;
    std::vector<int> positions;
};

class RecordingSink : public AudioSink {
public:
    // failAt counts accepted writes: 2 takes two and refuses the third. As a refusal is not
    // recorded, later writes fail too; -1 matches no count.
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

inline Trace unpack(const Buffer& chunk, std::int32_t coding, int failAt = -1) {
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

// A three-leaf tree: 'A' = 1, 'B' = 01, 'C' = 00.
inline Buffer smallTree() {
    Buffer tree;
    for (int n = 0; n < kAudioTreeNodes; ++n) {
        // Nodes outside the tree keep -1 children, so a walk that strays there fails. The root is
        // 510; 0xA7 (1 01 00 111) reads as ABC, then AAA.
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

}  // namespace rec::testing
