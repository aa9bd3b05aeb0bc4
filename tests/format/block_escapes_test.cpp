// The run-length layer of the block codec: expanding and encoding word streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "format/block_codec.h"
#include "tests/format/block_codec_fixture.h"

namespace rec {
namespace {

using testing::bytesOf;
using testing::referenceExpand;
using testing::toBytes;
using testing::toWords;
using testing::Words;

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failure the
// caller goes on with whatever expandWords left in out.
Words expand(const Words& in, std::int64_t maxWords = 1 << 24) {
    Words out;
    const auto bytes = toBytes(in);
    EXPECT_TRUE(expandWords(bytesOf(bytes), maxWords, out));
    return out;
}

TEST(ExpandWords, WorkedExamples) {
    struct Case {
        const char* name;
        Words in, out;
    };
    // An escape is 0, 0, n, v and stands for n copies of v, recognised from index 1 on when all
    // four words are present. With n = 0 only the first 0 is emitted and scanning resumes one word
    // later: in 9, 0, 0, 0, 3, 9 the words from index 2 then form 0, 0, 3, 9, which gives 9, 0, 9,
    // 9, 9.
    const Case cases[] = {
        {"escape words at index 0 are literals", {0, 0, 5, 7}, {0, 0, 5, 7}},
        {"escape at index 1", {9, 0, 0, 5, 7}, {9, 7, 7, 7, 7, 7}},
        {"zero run length makes the first 0 a literal", {9, 0, 0, 0, 3, 9}, {9, 0, 9, 9, 9}},
        {"escape exactly four words before the end", {1, 2, 0, 0, 2, 3}, {1, 2, 3, 3}},
        {"escape three words before the end", {1, 2, 0, 0, 2}, {1, 2, 0, 0, 2}},
        {"escape two words before the end", {1, 2, 3, 0, 0}, {1, 2, 3, 0, 0}},
        {"empty", {}, {}},
        {"one word", {0}, {0}},
        {"two words", {0, 0}, {0, 0}},
        {"three words", {0, 0, 1}, {0, 0, 1}},
        {"four words", {5, 0, 0, 1}, {5, 0, 0, 1}},
        {"escapes back to back", {1, 0, 0, 2, 4, 0, 0, 1, 0, 6}, {1, 4, 4, 0, 6}},
        {"the repeated word may be 0", {1, 0, 0, 3, 0, 8}, {1, 0, 0, 0, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.in), c.out) << c.name;
}

TEST(ExpandWords, RunOf65535) {
    Words out = expand({1, 0, 0, 0xFFFF, 4});
    ASSERT_EQ(out.size(), 65536u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(std::count(out.begin() + 1, out.end(), 4), 65535);
}

TEST(ExpandWords, TrailingOddByteIsNotAWord) {
    std::vector<std::uint8_t> stream = toBytes({3, 0, 0, 2, 5});
    stream.push_back(0x77);
    Words out;
    ASSERT_TRUE(expandWords(bytesOf(stream), 100, out));
    EXPECT_EQ(out, (Words{3, 5, 5}));
}

TEST(ExpandWords, CapacityIsInclusive) {
    const auto stream = toBytes({1, 0, 0, 9, 2});  // ten words out
    Words out;
    EXPECT_TRUE(expandWords(bytesOf(stream), 10, out));
    EXPECT_EQ(out.size(), 10u);
    // out still holds ten words from the call before, so the check for empty shows that a failure
    // clears it.
    EXPECT_FALSE(expandWords(bytesOf(stream), 9, out));
    EXPECT_TRUE(out.empty());
}

// Long streams go through the decoder's 64-word windows; tokens straddle them.
TEST(ExpandWords, MatchesThePlainAlgorithmOnRandomStreams) {
    std::mt19937 rng(7);
    for (int iter = 0; iter < 3000; ++iter) {
        Words in(rng() % 300);
        for (auto& w : in) {
            const auto r = rng() % 100;
            // Frequent zeros make escapes common. At most 74 of them fit in 299 words, which is
            // under 4.9 million words of output, so the 1 << 30 limit never decides the result.
            w = static_cast<std::uint16_t>(r < 45 ? 0 : r < 99 ? 1 + rng() % 8 : rng());
        }
        ASSERT_EQ(expand(in, 1 << 30), referenceExpand(in)) << "iteration " << iter;
    }
}

TEST(EncodeWords, RoundTripsRandomStreamsWithManyZeros) {
    std::mt19937 rng(11);
    for (int iter = 0; iter < 300; ++iter) {
        Words words;
        const int pieces = static_cast<int>(rng() % 40);
        for (int p = 0; p < pieces; ++p) {
            const unsigned kind = rng() % 4;
            const std::uint16_t v = kind == 0 ? 0 : static_cast<std::uint16_t>(rng() % 4 == 0 ? rng() : rng() % 3);
            std::size_t len = 1 + rng() % 9;
            // Lengths of 65530 to 65541 fall on both sides of 65535, the largest count a 16-bit
            // run length can hold.
            if (rng() % 50 == 0) len = 65530 + rng() % 12;  // around the longest run
            words.insert(words.end(), len, v);
        }
        const auto stream = encodeWords(words);
        // Expanding with referenceExpand and not expandWords keeps a mistake shared by encoder and
        // decoder from cancelling out.
        ASSERT_EQ(referenceExpand(toWords(stream)), words) << "iteration " << iter;
    }
}

TEST(EncodeWords, UsesEscapesForRuns) {
    Words words(1000, 0x1234);
    // Index 0 is always a literal, so the first word stands alone and the other 999 become one
    // escape 0, 0, 999, 0x1234: 5 words, 10 bytes.
    EXPECT_EQ(encodeWords(words).size(), 2u * (1 + 4));
}

}  // namespace
}  // namespace rec
