// A lesson's moments as the page loads them: at their time into the whole
// recording, in order, 128 a block, each block a script of UTF-8 JSON that
// no text can break out of, read back as written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/rectool/site/moment_blocks.h"

namespace {

using rectool::Moment;
using screen_text::ScreenText;

TEST(MomentBlocks, MomentsAreAtTheirTimeIntoTheWholeRecordingInOrder) {
    // 60 frames of 100 ms, then 50 of 100 ms, as surveyed; then the same as a
    // catalogue of the old form keeps them, without their frames.
    for (const std::vector<rectool::SiteSection>& sections :
         {std::vector<rectool::SiteSection>{{"one", 0, 6000, 60, 100}, {"two", 6000, 5000, 50, 100}},
          std::vector<rectool::SiteSection>{{"one", 0, 6000}, {"two", 6000, 5000}}}) {
        const std::vector<ScreenText> texts = {
            {1, 500, 900, "b", {}},    // 6500 ms into the whole
            {0, 5900, 6000, "c", {}},  // an earlier time, an earlier section
            {0, 5900, 6000, "a", {}},
            {0, 100, 200, "first", {}},
            {0, 6000, 6500, "after its section's end", {}},
            {2, 0, 10, "of a section not listed", {}},
        };
        EXPECT_EQ(rectool::lessonMoments(sections, texts),
                  (std::vector<Moment>{{0, 100, "first"}, {0, 5900, "a"}, {0, 5900, "c"}, {1, 6500, "b"}}));
    }
}

TEST(MomentBlocks, BlocksHold128MomentsAtMost) {
    std::vector<Moment> moments(300);
    EXPECT_EQ(rectool::blockCount(0), 0u);
    EXPECT_EQ(rectool::blockCount(128), 1u);
    ASSERT_EQ(rectool::blockCount(300), 3u);
    EXPECT_EQ(rectool::momentBlock(moments, 0).size(), 128u);
    EXPECT_EQ(rectool::momentBlock(moments, 2).size(), 44u);
    EXPECT_EQ(rectool::momentBlock(moments, 2).data(), moments.data() + 256);
}

TEST(MomentBlocks, ABlockIsAScriptReadBackAsWritten) {
    const std::vector<Moment> block = {{0, 500, "Format Cells"}, {1, 8000, "</script><b>设置</b> & \u2028 \"\\"}};
    const std::string script = rectool::momentBlockScript("lesson-0123", 2, block);
    EXPECT_EQ(script,
              "recplaySearch.moments(\"lesson-0123\",2,[[0,500,\"Format Cells\"],[1,8000,"
              "\"\\u003c/script\\u003e\\u003cb\\u003e设置\\u003c/b\\u003e \\u0026 \\u2028 \\\"\\\\\"]]);\n");
    EXPECT_EQ(rectool::momentBlockName(2), "moments-2.js");
    EXPECT_EQ(rectool::readMomentBlock(script, "lesson-0123", 2), block);
    EXPECT_EQ(rectool::readMomentBlock(rectool::momentBlockScript("x", 0, {}), "x", 0), std::vector<Moment>{});

    for (const auto& [text, id, n] : {std::tuple{script, "lesson-0124", 2},
                                      {script, "lesson-0123", 1},
                                      {script.substr(0, script.size() - 4), "lesson-0123", 2},
                                      {script + "[]", "lesson-0123", 2}})
        EXPECT_FALSE(rectool::readMomentBlock(text, id, static_cast<std::size_t>(n))) << text;
}

}  // namespace
