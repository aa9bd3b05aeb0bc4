// Round trips from the writer to the reader: sections, frame records, pictures
// rebuilt at any frame, cursors, audio and multi-section players.
#include <gtest/gtest.h>

#include <cstdlib>

#include "format/audio_unpack.h"
#include "format/recording_decoder.h"
#include "format/section.h"
#include "tests/support/test_recordings.h"

namespace rec {
namespace {

using testing::makeRecording;
using testing::singlePlayer;
using testing::wavBytes;
using testing::writeSection;

// The checks are EXPECT because gtest's ASSERT macros return without a value and do not compile in
// a function that returns a Section. The streamed error() runs only when its check fails.
Section onlySection(Bytes file) {
    auto layout = locateSections(file);
    EXPECT_TRUE(layout) << layout.error();
    auto s = readSection(file, *layout, 0);
    EXPECT_TRUE(s) << s.error();
    return *s;
}

// Mean difference of the colour channels of two pictures of one size.
double meanChannelDifference(const Image& a, const Image& b) {
    double sum = 0;
    // Shifts 0, 8 and 16 pick blue, green and red; the alpha byte is left out. The values become
    // int before the subtraction, since an unsigned difference below zero would wrap to a huge
    // number.
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                            static_cast<int>((b.pixels[i] >> shift) & 0xFF));
    // Three channels count per pixel: in pictures of 2 pixels, a single channel off by 3 gives 3 /
    // 6 = 0.5.
    return sum / static_cast<double>(3 * a.pixels.size());
}

class EveryImageCoding : public ::testing::TestWithParam<int> {};

TEST_P(EveryImageCoding, RebuildsEveryFrameAndItsCursor) {
    const int coding = GetParam();
    auto rec = makeRecording(40, 30, 16);
    SectionOptions o;
    o.settings.imageCoding = coding;
    // With 16 frames this puts key frames at 0, 6 and 12, so the loop rebuilds both at key frames
    // and up to five records after one.
    o.keyFrameSpacing = 6;
    o.jpegQuality = 100;
    auto writer = writeSection(rec, o);
    auto file = singlePlayer(writer, 1000);
    Section s = onlySection(file);
    EXPECT_EQ(s.header.frameWidth, 40);
    EXPECT_EQ(s.header.frameCount, 16);
    EXPECT_EQ(s.entry.sectionStart, 1000);
    ASSERT_EQ(s.keyFrames.size(), 3u);
    EXPECT_EQ(s.keyFrames[0].frame, 0);
    EXPECT_EQ(s.keyFrames[0].offset, 160);
    EXPECT_EQ(s.keyFrames[2].frame, 12);

    std::vector<std::string> messages;
    auto sink = [&](std::int32_t, const std::string& m) { messages.push_back(m); };
    // This decoder keeps its state across the loop and moves on one record per step. It shares the
    // sink with the rebuilds, so a message from either fails the last check.
    RecordingDecoder forward(file, s, sink);
    for (int n = 0; n < 16; ++n) {
        ASSERT_TRUE(forward.step());
        auto rebuilt = rebuildPicture(file, s, n, sink);
        ASSERT_TRUE(rebuilt) << rebuilt.error();
        // The rebuild from the key frame before n equals decoding forward from 0.
        EXPECT_EQ(rebuilt->picture, forward.picture()) << "frame " << n;
        // Coding 0 may be off by 6 of 255 per channel on average. The others must match exactly,
        // which they can because screenFrame has already reduced its pictures to RGB565.
        if (coding == 0) EXPECT_LE(meanChannelDifference(rebuilt->picture, rec.frames[n]), 6.0) << "frame " << n;
        else EXPECT_EQ(rebuilt->picture, rec.frames[n]) << "frame " << n;
        EXPECT_EQ(rebuilt->cursor.x, rec.cursors[n].x);
        EXPECT_EQ(rebuilt->cursor.y, rec.cursors[n].y);
        // New cursor images come only at frames divisible by 7, and integer division finds the
        // latest: frame 13 gives 13 / 7 * 7 = 7, frame 14 gives 14.
        EXPECT_EQ(rebuilt->cursorIcon, testing::cursorPicture(0xFF000000u + static_cast<std::uint32_t>(n / 7 * 7)));
    }
    EXPECT_FALSE(forward.step());
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Codings, EveryImageCoding, ::testing::Values(0, 1, 2, 3));

// Spacing 4 puts key frames at 4 and 8, whereas makeRecording brings new cursor images only at 0
// and 7. A key record must therefore carry the current image itself, and a block covering the
// whole picture, or decoding could not start there.
TEST(FrameRecords, KeyFramesHoldTheCursorImageAndOneFullBlock) {
    auto rec = makeRecording(32, 24, 10);
    SectionOptions o;
    o.keyFrameSpacing = 4;
    auto writer = writeSection(rec, o);
    auto file = singlePlayer(writer);
    Section s = onlySection(file);
    FrameReader reader(file, s);
    for (const KeyFrame& k : s.keyFrames) {
        if (k.frame == 0) continue;
        reader.seek(static_cast<std::size_t>(k.offset));
        FrameRecord r = reader.readRecord(k.frame);
        EXPECT_FALSE(r.cursorImage.empty());
        ASSERT_EQ(r.blocks.size(), 1u);
        EXPECT_EQ(std::tuple(r.blocks[0].left, r.blocks[0].top, r.blocks[0].right, r.blocks[0].bottom),
                  std::tuple(0, 0, 32, 24));
        EXPECT_EQ(r.endMarker, -k.frame);
    }
}

TEST(FrameRecords, SkipsOnlyRecordsWithoutContentAndPutsTheStreamBack) {
    auto rec = makeRecording(32, 24, 9);
    auto writer = writeSection(rec, {});
    auto file = singlePlayer(writer);
    Section s = onlySection(file);
    FrameReader reader(file, s);
    reader.seekToFirstRecord();
    for (int k = 0; k < 3; ++k) reader.readRecord(k);
    // Records 3 and 4 repeat frame 2 and carry no new cursor image.
    for (int k = 3; k <= 4; ++k) {
        // The cursor position comes first in the record and has to be read before the skip or the
        // body.
        EXPECT_EQ(reader.readCursorPosition().x, rec.cursors[k].x);
        EXPECT_TRUE(reader.skipRecordWithoutContent());
    }
    // Record 5 has blocks: the scan leaves the stream where it began.
    reader.readCursorPosition();
    // Taken after the cursor position, because a refused skip must return to this point for
    // readRecordBody to find the body.
    std::size_t at = reader.position();
    EXPECT_FALSE(reader.skipRecordWithoutContent());
    EXPECT_EQ(reader.position(), at);
    FrameRecord r;
    reader.readRecordBody(5, r);
    EXPECT_FALSE(r.blocks.empty());
    EXPECT_EQ(r.endMarker, -5);
    // Record 7 carries a new cursor image: not skippable either.
    reader.readRecord(6);
    reader.readCursorPosition();
    at = reader.position();
    EXPECT_FALSE(reader.skipRecordWithoutContent());
    EXPECT_EQ(reader.position(), at);
}

TEST(FrameRecords, WithoutCursorRecordsStartWithTheirContent) {
    auto rec = makeRecording(16, 16, 5);
    SectionOptions o;
    o.cursorRecorded = false;
    auto writer = writeSection(rec, o);
    auto file = singlePlayer(writer);
    Section s = onlySection(file);
    EXPECT_EQ(s.header.cursorRecorded, 0);
    auto rebuilt = rebuildPicture(file, s, 4);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->picture, rec.frames[4]);
    EXPECT_FALSE(rebuilt->hasCursor);
    FrameReader reader(file, s);
    reader.seekToFirstRecord();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(reader.readRecord(k).endMarker, -k);
    // Positions count from frameDataStart, so after the last record the position equals the length
    // of the frame data, with nothing left over.
    EXPECT_EQ(reader.position(), static_cast<std::size_t>(s.frameDataEnd - s.frameDataStart));
}

TEST(MultiSection, RebasesMovedSectionsAndKeepsEachSectionsOwnData) {
    auto a = makeRecording(24, 16, 6), b = makeRecording(30, 20, 8);
    SectionOptions oa, ob;
    oa.wav = wavBytes(30000);
    oa.settings.audioCoding = 1;
    ob.wav = wavBytes(500);
    ob.settings.audioCoding = 0;  // Huffman
    ob.settings.imageCoding = 1;
    // Marks go in as text fields. The fourth selects the kind: 2 reads back as Yellow, 3 as
    // DoubleRed.
    ob.marks = {{"3", "5", "6", "2", {}}, {"5", "1", "2", "3", {}}};
    auto wa = writeSection(a, oa), wb = writeSection(b, ob);
    std::vector<std::uint8_t> prefix(333, 0xCC);
    auto file = writePlayerFile(prefix, {{"\xB5\xDA\xD2\xBB", &wa}, {"two", &wb}}, {true, 12345});

    auto layout = locateSections(file);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_TRUE(layout->multiSection);
    ASSERT_EQ(layout->sectionCount(), 2);
    EXPECT_EQ(layout->sections[0].caption, "\xB5\xDA\xD2\xBB");
    EXPECT_EQ(layout->sections[0].sectionStart, 333);
    EXPECT_EQ(layout->sections[1].sectionStart, layout->sections[0].sectionEnd);

    const testing::Recording* recs[] = {&a, &b};
    const std::vector<std::uint8_t>* wavs[] = {&oa.wav, &ob.wav};
    for (int i = 0; i < 2; ++i) {
        auto s = readSection(file, *layout, i);
        ASSERT_TRUE(s) << s.error();
        // The 12345 given to the writer moves the recorded start away from the real one: section 0
        // lies at 333 but records 12678. Its frames are found only if the reader corrects for the
        // difference.
        EXPECT_EQ(s->tail.recordedStart, s->entry.sectionStart + 12345);
        // Four bytes stand between the section start and the audio chunk, and the frame data
        // follows the chunk directly.
        EXPECT_EQ(s->frameDataStart, s->entry.sectionStart + 4 + static_cast<std::int64_t>(s->audioChunk(file).size()));
        auto last = rebuildPicture(file, *s, static_cast<std::int32_t>(recs[i]->frames.size()) - 1);
        ASSERT_TRUE(last) << last.error();
        EXPECT_EQ(last->picture, recs[i]->frames.back());
        MemoryAudioSink sink;
        EXPECT_EQ(unpackAudio(s->audioChunk(file), s->settings.audioCoding, sink).code, 1);
        EXPECT_EQ(sink.bytes(), *wavs[i]);
    }
    auto second = readSection(file, *layout, 1);
    EXPECT_EQ(second->settings.hasMarkList, 1);
    EXPECT_EQ(second->marks, (std::vector<ClickMark>{{3, 5, 6, MarkKind::Yellow}, {5, 1, 2, MarkKind::DoubleRed}}));
}

TEST(MultiSection, OneEntryIsStillAMultiSectionPlayerAndTheTagIgnoresItsLastTwoBytes) {
    auto a = makeRecording(16, 16, 3);
    auto wa = writeSection(a, {});
    // singlePlayer also writes one section, but with empty options; the true passed here is what
    // makes the file read as a multi-section player.
    auto file = writePlayerFile({}, {{"only", &wa}}, {true, 0});
    file[file.size() - 2] = 'x';
    file[file.size() - 1] = 'y';
    auto layout = locateSections(file);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_TRUE(layout->multiSection);
    EXPECT_EQ(layout->sectionCount(), 1);
}

}  // namespace
}  // namespace rec
