// The share of an archive a host builds: K/N read strictly, and every path in
// exactly one share, the same on every host.
#include <gtest/gtest.h>

#include <string>

#include "tools/rectool/common/errors.h"
#include "tools/rectool/site/site_shard.h"

namespace {

using rectool::Shard;

TEST(SiteShard, TakesKOfNAndNothingElse) {
    const Shard s = rectool::parseShard("3/4");
    EXPECT_EQ(s.index, 3);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(rectool::parseShard("1/1").count, 1);
    for (const char* bad : {"0/2", "3/2", "x", "", "2", "/2", "1/", "1/0", "-1/2", "+1/2", " 1/2", "1/2/3", "1.5/2"})
        EXPECT_THROW(rectool::parseShard(bad), rectool::UsageError) << bad;
}

TEST(SiteShard, EveryPathFallsToExactlyOneShare) {
    int perShare[3] = {};
    for (int i = 0; i < 300; ++i) {
        const std::string path = "course " + std::to_string(i) + "/第" + std::to_string(i) + "课.exe";
        int shares = 0;
        for (int k = 1; k <= 3; ++k) {
            if (!rectool::inShard(path, {k, 3})) continue;
            ++shares;
            ++perShare[k - 1];
        }
        EXPECT_EQ(shares, 1) << path;
        EXPECT_TRUE(rectool::inShard(path, {1, 1}));
    }
    for (int n : perShare) EXPECT_GT(n, 60);  // spread, not all in one
}

// FNV-1a's published values: a host of another make or build agrees.
TEST(SiteShard, TheHashIsFnv1a64) {
    EXPECT_EQ(rectool::pathHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(rectool::pathHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(rectool::pathHash("foobar"), 0x85944171f73967e8ull);
}

}  // namespace
