// Moving sections into another player file: the result reads as the original.
#include <gtest/gtest.h>

#include "format/audio_unpack.h"
#include "format/recording_decoder.h"
#include "format/writer/relocate.h"
#include "tests/support/test_recordings.h"

namespace rec {
namespace {

// Decoding a section or taking its audio chunk needs the file's bytes as well, so the sections
// stay together with the file they were read from.
struct Player {
    std::vector<std::uint8_t> file;
    PlayerLayout layout;
    std::vector<Section> sections;
};

// The bytes move into the Player first, so the layout and the sections are read from the copy that
// is returned with them.
Player read(std::vector<std::uint8_t> file) {
    Player p{std::move(file), {}, {}};
    auto layout = locateSections(p.file);
    EXPECT_TRUE(layout) << layout.error();
    p.layout = *layout;
    for (int i = 0; i < p.layout.sectionCount(); ++i) {
        auto s = readSection(p.file, p.layout, i);
        EXPECT_TRUE(s) << s.error();
        p.sections.push_back(*s);
    }
    return p;
}

// Same pictures at every frame, same cursor, same sound.
void expectSameSection(const Player& a, const Section& sa, const Player& b, const Section& sb) {
    // A failed ASSERT leaves only this function; the calling test goes on. Equal frame counts
    // matter for the loop below, which ends with the first decoder and would not notice extra
    // frames in the second.
    ASSERT_EQ(sa.header.frameCount, sb.header.frameCount);
    RecordingDecoder da(a.file, sa), db(b.file, sb);
    while (da.step()) {
        ASSERT_TRUE(db.step());
        EXPECT_EQ(da.picture(), db.picture()) << "frame " << da.frame();
        EXPECT_EQ(da.builder().cursor().x, db.builder().cursor().x);
    }
    EXPECT_EQ(sa.keyFrames.size(), sb.keyFrames.size());
    MemoryAudioSink wa, wb;
    if (sa.hasAudio()) {
        ASSERT_TRUE(sb.hasAudio());
        EXPECT_EQ(unpackAudio(sa.audioChunk(a.file), sa.settings.audioCoding, wa).code, 1);
        EXPECT_EQ(unpackAudio(sb.audioChunk(b.file), sb.settings.audioCoding, wb).code, 1);
        EXPECT_EQ(wa.bytes(), wb.bytes());
    }
}

TEST(Bundle, MovesSectionsBehindAnotherProgram) {
    auto r1 = testing::makeRecording(20, 14, 7), r2 = testing::makeRecording(16, 10, 5);
    SectionOptions o1, o2;
    o1.wav = testing::wavBytes(12000);
    o1.keyFrameSpacing = 3;
    o2.settings.imageCoding = 1;
    auto w1 = testing::writeSection(r1, o1), w2 = testing::writeSection(r2, o2);
    // Sections recorded elsewhere than where they lie: only rebasing finds their frames.
    Player multi = read(writePlayerFile(std::vector<std::uint8_t>(50, 1), {{"one", &w1}, {"two", &w2}}, {true, 4444}));

    // The program is longer than the 50 bytes in front of the first file's sections, so the first
    // section moves from 50 to 777, a shift of 727.
    const std::vector<std::uint8_t> program(777, 0x7F);
    Player all = read(bundleSections(program, multi.file, multi.sections, true));
    ASSERT_TRUE(all.layout.multiSection);
    ASSERT_EQ(all.layout.sectionCount(), 2);
    EXPECT_EQ(all.layout.sections[1].caption, "two");
    EXPECT_EQ(all.sections[0].entry.sectionStart, 777);
    for (int i = 0; i < 2; ++i) {
        // In the source file the recorded start lay 4444 past the real one; after bundling the two
        // agree, so the reader has nothing left to correct.
        EXPECT_EQ(all.sections[i].tail.recordedStart, all.sections[i].entry.sectionStart);  // offsets rewritten
        expectSameSection(multi, multi.sections[i], all, all.sections[i]);
    }

    // One section of a multi-section player becomes a single-section player.
    Player one = read(bundleSections(program, multi.file, {multi.sections[0]}, false));
    ASSERT_FALSE(one.layout.multiSection);
    EXPECT_EQ(one.sections[0].entry.sectionStart, 777);
    expectSameSection(multi, multi.sections[0], one, one.sections[0]);
    // This form of std::equal takes its length from the program, so the new file must hold at
    // least those 777 bytes.
    EXPECT_TRUE(std::equal(program.begin(), program.end(), one.file.begin()));
}

}  // namespace
}  // namespace rec
