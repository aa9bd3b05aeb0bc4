// The key fragments as the page reads them: which fragment a key is in, its
// postings in their two forms (the shorter written), F for an index's size,
// and a fragment's text read back, refusing what our writer never writes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/rectool/site/key_fragments.h"
#include "tools/rectool/site/postings_code.h"

namespace {

using Ids = std::vector<std::uint32_t>;

// The ids from one bound to the other, both included: range(1000, 1098, 2) gives 50. The step must
// not be 0, and to + step must stay below 2^32, or i wraps and the loop does not end; ids near
// UINT32_MAX are therefore listed by hand.
Ids range(std::uint32_t from, std::uint32_t to, std::uint32_t step = 1) {
    Ids ids;
    for (std::uint32_t i = from; i <= to; i += step) ids.push_back(i);
    return ids;
}

TEST(KeyFragments, AKeysFragmentIsItsFnv1aHash) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"abc", 0x1a47e90b}, {"qua", 0xe9e1425e}, {"设置", 0xfa672c33}, {"设", 0x46ce051f}, {"ort", 0xa91e04d0}};
    for (const auto& [key, hash] : cases) {
        EXPECT_EQ(rectool::fnv1a32(key), hash) << key;
        // With a power of two as the count, the fragment is the hash's low bits: for abc,
        // 0x1a47e90b gives 0x90b.
        EXPECT_EQ(rectool::fragmentOf(key, 4096), hash & 4095) << key;
    }
    EXPECT_EQ(rectool::fragmentName(0x1a4), "01a4.js");
}

TEST(KeyFragments, PostingsAreTheShorterOfDeltasAndABitmap) {
    // After d come the first id and then the differences, in base64url: 3, 4, 200 is stored as 3,
    // 1, 196, the last in two bytes. After b comes the first id in base 36, then a bitmap counted
    // from it, lowest bit first: rs is 27 * 36 + 28 = 1000, and every second id makes bytes of
    // 0x55, written as V's.
    const std::pair<Ids, const char*> cases[] = {
        {{5}, "dBQ"},
        {{3, 4, 200}, "dAwHEAQ"},
        {range(0, 16), "b0:__8B"},
        {range(1000, 1098, 2), "brs:VVVVVVVVVVVVVVVVBQ"},
        {{0, 1, 2}, "dAAEB"},  // a tie with b0:Bw: d
    };
    for (const auto& [ids, text] : cases) {
        EXPECT_EQ(rectool::encodePostings(ids), text);
        EXPECT_EQ(rectool::encodedPostingsSize(ids), std::string(text).size());
    }
    // Back as they were, and after what is there already.
    for (const Ids& ids : {Ids{5}, Ids{0, 127, 128, 16383, 16384, UINT32_MAX}, range(7, 900), range(1, 4000, 3),
                           Ids{UINT32_MAX - 9, UINT32_MAX}}) {
        const std::string text = rectool::encodePostings(ids);
        EXPECT_EQ(rectool::encodedPostingsSize(ids), text.size());
        // The 42 stands for ids already in the list: decoding appends, so it is dropped before the
        // comparison.
        Ids back = {42};
        ASSERT_TRUE(rectool::decodePostings(text, back)) << text;
        back.erase(back.begin());
        EXPECT_EQ(back, ids) << text;
    }
}

TEST(KeyFragments, PostingsNotAsWrittenAreRefused) {
    for (const char* text :
         {"", "x", "d", "dBQ=", "dB", "d*Q", "dAAA" /* an id twice */, "dgICAgBA" /* 2^32 */, "b", "b0", "b:AQ",
          "b0:AA" /* no last id */, "b0:Ag" /* no first id */, "bA:AQ", "b1z141z4:__8" /* past 2^32 */}) {
        Ids ids = {1};
        EXPECT_FALSE(rectool::decodePostings(text, ids)) << text;
        // A refusal leaves the list untouched, even when the text begins well, as dAAA does with a
        // valid id 0.
        EXPECT_EQ(ids, Ids{1}) << text;
    }
}

TEST(KeyFragments, FIsAPowerOfTwoPuttingAbout8KBInEach) {
    EXPECT_EQ(rectool::fragmentCount(0), 16u);
    EXPECT_EQ(rectool::fragmentCount(16 * 8192), 16u);
    EXPECT_EQ(rectool::fragmentCount(1024 * 8192), 1024u);
    EXPECT_EQ(rectool::fragmentCount(1024 * 8192 * 14 / 10), 1024u);  // 11.2 KB each, nearer than 5.6
    // Nearness goes by ratio, not difference: 12 KB is 1.5 times the target while 6 KB is 1.33
    // times below it, so the count doubles. At 11.2 KB the ratios are 1.4 and 1.43, and it does
    // not.
    EXPECT_EQ(rectool::fragmentCount(1024 * 8192 * 15 / 10), 2048u);
    // The upper limit keeps the highest fragment number at ffff, within the four digits of a file
    // name.
    EXPECT_EQ(rectool::fragmentCount(std::uint64_t{1} << 40), 65536u);
}

TEST(KeyFragments, AFragmentIsAScriptOfItsKeysAndIsReadBack) {
    rectool::FragmentScript empty(0);
    EXPECT_EQ(empty.finish(), "recplaySearch.keys(0,{});\n");

    rectool::FragmentScript script(3);
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"abc", "dBQ"}, {"设置单", "b0:__8B"}, {"</s", "dAwHEAQ"}, {"\"\\\u2028", "dBQ"}};
    for (const auto& [key, postings] : keys) script.add(key, postings);
    const std::string text = script.finish();
    // rfind with position 0 matches only at the very start, so this checks the prefix.
    EXPECT_EQ(text.rfind("recplaySearch.keys(3,{\"abc\":\"dBQ\",\"设置单\":\"b0:__8B\",\"\\u003c/s\":", 0), 0u) << text;
    EXPECT_EQ(text.find('<'), std::string::npos);
    EXPECT_EQ(text.find("\u2028"), std::string::npos);
    // What the page's script gets: the object's JSON.
    const std::string object = text.substr(text.find('{'), text.rfind('}') - text.find('{') + 1);
    nlohmann::json expected = nlohmann::json::object();
    for (const auto& [key, postings] : keys) expected[key] = postings;
    // JSON objects compare without regard to key order; the order is checked below, on the pairs
    // read back.
    EXPECT_EQ(nlohmann::json::parse(object), expected);

    std::vector<std::pair<std::string, std::string>> back;
    ASSERT_TRUE(rectool::readFragment(text, 3, [&](std::string& key, std::string_view postings) {
        back.emplace_back(key, postings);
        return true;
    }));
    EXPECT_EQ(back, keys);

    const auto any = [](std::string&, std::string_view) { return true; };
    EXPECT_FALSE(rectool::readFragment(text, 4, any));  // another fragment's
    // The last cut loses only the final newline, and even that is refused.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{20}, text.size() / 2, text.size() - 1})
        EXPECT_FALSE(rectool::readFragment(text.substr(0, cut), 3, any)) << cut;
    EXPECT_FALSE(rectool::readFragment(text + "x", 3, any));
}

}  // namespace
