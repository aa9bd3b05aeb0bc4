// Rebuilding from kept pictures: the same pictures as from the key frames, and
// never more than the spacing's worth of records after the start.
#include <gtest/gtest.h>

#include "format/picture_cache.h"
#include "format/recording_decoder.h"
#include "tests/support/test_recordings.h"

namespace rec {
namespace {

struct Fixture {
    std::vector<std::uint8_t> file;
    Section section;
};

Fixture makeFixture(int frames, std::int32_t keyFrameSpacing) {
    SectionOptions o;
    o.keyFrameSpacing = keyFrameSpacing;
    Fixture f;
    f.file = testing::singlePlayer(testing::writeSection(testing::makeRecording(32, 24, frames), o));
    auto layout = locateSections(f.file);
    f.section = *readSection(f.file, *layout, 0);
    return f;
}

TEST(PictureCache, SpacingSpreadsTheFramesOverTheBudget) {
    Fixture f = makeFixture(400, 0);
    const std::size_t picture = 32 * 24 * 4;
    EXPECT_EQ(PictureCache(f.section, 10 * picture).spacing(), 40);
    EXPECT_EQ(PictureCache(f.section, 7 * picture).spacing(), 58);  // 400 / 7 rounded up
    EXPECT_EQ(PictureCache(f.section, 1000 * picture).spacing(), PictureCache::kMinSpacing);
    EXPECT_EQ(PictureCache(f.section, 0).spacing(), 400);  // room for one: the key frame is as good
}

TEST(PictureCache, RebuildsAreIdenticalAndShortAfterOnePass) {
    for (std::int32_t keys : {0, 70}) {
        SCOPED_TRACE(keys);
        Fixture f = makeFixture(400, keys);
        PictureCache cache(f.section, 10 * 32 * 24 * 4);  // a picture every 40 frames
        {
            // One pass of playback, from the first frame to the last.
            RecordingDecoder pass(f.file, f.section);
            pass.seekTo(0, cache);
            while (pass.step())
                if (cache.wants(pass.frame())) cache.keep(pass.frame(), pass.builder().state(), pass.position());
        }
        EXPECT_EQ(cache.size(), 9u);
        for (std::int32_t target : {0, 1, 39, 40, 41, 79, 80, 141, 210, 280, 399}) {
            RecordingDecoder plain(f.file, f.section), cached(f.file, f.section);
            plain.seekTo(target);
            cached.seekTo(target, cache);
            ASSERT_EQ(cached.picture(), plain.picture()) << target;
            ASSERT_EQ(cached.builder().cursorIcon(), plain.builder().cursorIcon()) << target;
            EXPECT_EQ(cached.builder().cursor().x, plain.builder().cursor().x) << target;
            EXPECT_EQ(cached.position(), plain.position()) << target;
            EXPECT_LE(cached.recordsApplied(), cache.spacing()) << target;
            // Both go on alike.
            ASSERT_EQ(cached.step(), plain.step());
            EXPECT_EQ(cached.picture(), plain.picture()) << target + 1;
        }
    }
}

TEST(PictureCache, FillsAsRebuildsPass) {
    Fixture f = makeFixture(200, 0);
    PictureCache cache(f.section, 20 * 32 * 24 * 4);
    ASSERT_EQ(cache.spacing(), PictureCache::kMinSpacing);
    RecordingDecoder d(f.file, f.section);
    d.seekTo(50, cache);
    EXPECT_EQ(cache.size(), 3u);  // 16, 32, 48
    ASSERT_NE(cache.nearest(60), nullptr);
    EXPECT_EQ(cache.nearest(60)->frame, 48);
    EXPECT_EQ(cache.nearest(15), nullptr);
}

}  // namespace
}  // namespace rec
