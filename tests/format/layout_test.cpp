// A player file assembled field by field, without our section writer, read back:
// the reader follows the byte layout, not the writer's habits.
#include <gtest/gtest.h>

#include <cstring>

#include "format/block_codec.h"
#include "format/bmp.h"
#include "format/recording_decoder.h"
#include "format/section.h"
#include "format/writer/byte_writer.h"

namespace rec {
namespace {

std::vector<std::uint8_t> kind1(const Image& img) {
    std::vector<std::uint8_t> bmp = writeBmp565(img);
    std::vector<std::uint16_t> words(bmp.size() / 2);
    std::memcpy(words.data(), bmp.data(), words.size() * 2);
    return encodeWords(words);
}

TEST(Layout, ReadsAHandAssembledSingleSectionPlayer) {
    Image first(8, 8, 0xFF0000FFu), block(2, 2, 0xFFFF0000u);
    std::vector<std::uint8_t> f(100, 0xEE);  // the "program" before the recording
    ByteWriter w(f);
    const std::int32_t sectionStart = 100;
    w.i32(0);  // streamLink: no audio, frame data right after
    // Stream header: unread, width, height, count, unread, interval, 12 unread bytes, cursorRecorded.
    for (std::int32_t v : {7, 8, 8, 3, 7, 250}) w.i32(v);
    w.zeros(12);
    w.i32(0);
    w.zeros(40);        // two unused texts
    w.text("CAP", 40);  // captionText
    for (std::int32_t v : {1, 2, 9}) w.i32(v);
    w.text("Arial", 20);
    w.i32(0xFF);
    for (int v : {1, 0, 1, 0}) w.u8(static_cast<std::uint8_t>(v));
    ASSERT_EQ(f.size(), 100u + 4 + 160);
    // Record 0: payload size, payload, end marker 0.
    auto p0 = kind1(first);
    w.i32(static_cast<std::int32_t>(p0.size()));
    w.bytes(p0);
    w.i32(0);
    // Record 1: one block at (5, 7)-(7, 9), partly outside the picture; end -1.
    auto p1 = kind1(block);
    w.i32(1);
    for (std::int32_t v : {5, 7, 7, 9}) w.i32(v);
    w.i32(static_cast<std::int32_t>(p1.size()));
    w.bytes(p1);
    w.i32(-1);
    // Record 2: nothing changed.
    w.i32(-2);
    const std::string keys = "0\r\n160";  // no final break: still one pair
    w.bytes({reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size()});
    w.i32(static_cast<std::int32_t>(keys.size()));
    PlaySettings settings;
    settings.imageCoding = 1;
    settings.setWindowTitle("T");
    settings.serialize(f);
    w.zeros(28);
    w.i32(sectionStart);
    w.text("anything", 12);

    auto layout = locateSections(f);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_FALSE(layout->multiSection);
    auto s = readSection(f, *layout, 0);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->frameDataStart, 104);
    EXPECT_EQ(s->caption.captionText, "CAP");
    EXPECT_EQ(s->caption.captionFontName, "Arial");
    EXPECT_EQ(s->caption.bold, 1);
    EXPECT_EQ(s->settings.windowTitleText(), "T");
    ASSERT_EQ(s->keyFrames.size(), 1u);

    auto last = rebuildPicture(f, *s, 2);
    ASSERT_TRUE(last) << last.error();
    Image want = first;
    for (int y = 7; y < 8; ++y)
        for (int x = 5; x < 7; ++x) want.row(y)[x] = 0xFFFF0000u;  // clipped at the bottom
    EXPECT_EQ(last->picture, want);
}

}  // namespace
}  // namespace rec
