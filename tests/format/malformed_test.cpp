// Malformed player files: each must give a clear error, and nothing worse.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "format/recording_decoder.h"
#include "format/section.h"
#include "format/writer/byte_writer.h"
#include "tests/support/test_recordings.h"

namespace rec {
namespace {

using Mutation = std::function<void(std::vector<std::uint8_t>&, const Section&)>;

// Writes little-endian whatever the host: -5 becomes FB FF FF FF. Nothing checks the offset, so
// all four bytes must lie inside the file.
void putI32(std::vector<std::uint8_t>& f, std::int64_t at, std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) f[static_cast<std::size_t>(at) + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Everything a player does with a file: locate, read every section, decode every frame.
// Returns the first error, or "" when the file reads.
std::string readEverything(Bytes file) {
    auto layout = locateSections(file);
    if (!layout) return layout.error();
    for (int i = 0; i < layout->sectionCount(); ++i) {
        auto s = readSection(file, *layout, i);
        if (!s) return s.error();
        // Decoding has no result to test at each step, so catchFormatError turns a format error
        // raised in the decoder into one that can be returned. The `true` just gives the lambda a
        // value.
        auto walked = catchFormatError([&] {
            RecordingDecoder d(file, *s);
            while (d.step()) {
            }
            return true;
        });
        if (!walked) return walked.error();
    }
    return "";
}

// `section` holds the offsets of the intact `file`. Tests damage the bytes afterwards and use
// these offsets to find the fields, so the section must be read before any change.
struct Fixture {
    std::vector<std::uint8_t> file;
    Section section;
};

Fixture validPlayer() {
    // A 24 x 16 picture with 6 frames. With a spacing of 3 the key frames are 0 and 3, and the
    // key-frame offset case below relies on exactly those two pairs.
    auto rec = testing::makeRecording(24, 16, 6);
    SectionOptions o;
    o.keyFrameSpacing = 3;
    o.wav = testing::wavBytes(100);
    o.marks = {{"1", "2", "3", "1", {}}};
    auto w = testing::writeSection(rec, o);
    Fixture f{testing::singlePlayer(w, 64), {}};
    auto layout = locateSections(f.file);
    f.section = *readSection(f.file, *layout, 0);
    return f;
}

// The file offset of record 1's first block (its marker), found by walking the reader.
std::int64_t firstBlockOfRecord1(const Fixture& f, RecordBlock& block) {
    // Record 0 has to be read first, since its length decides where record 1 starts. Positions
    // count from the start of the frame data. Record 1 opens with cursor x, cursor y and image
    // size, 12 bytes, then the cursor image, and the first block follows. From the returned offset
    // the rectangle's left is at +4 and its right at +12.
    FrameReader reader(f.file, f.section);
    reader.seekToFirstRecord();
    reader.readRecord(0);
    std::size_t record1 = reader.position();
    FrameRecord r = reader.readRecord(1);
    EXPECT_FALSE(r.blocks.empty());
    block = r.blocks.at(0);
    return f.section.frameDataStart + static_cast<std::int64_t>(record1) + 12 +
           static_cast<std::int64_t>(r.cursorImage.size());
}

TEST(Malformed, FieldsOutOfRangeGiveOneLineNamingTheField) {
    // The play settings begin 224 bytes before the section's end, and the 4-byte length of the
    // key-frame list stands right before them, at 228.
    const std::int64_t kSettings = -224, kL1 = -228;  // from the section's end
    // `recording`: still taken for a recording, damaged or not; false where
    // the tail's numbers or the stream header are not a recording's, so the
    // file holds none (it has no tag but these).
    struct Case {
        // `error` is a piece of text the message must contain, not the whole message. `mutate`
        // gets the file to damage and the section as it was read beforehand.
        const char* name;
        Mutation mutate;
        const char* error;
        bool recording = true;
    } cases[] = {
        {"key-frame list length", [&](auto& f, const Section& s) { putI32(f, s.entry.sectionEnd + kL1, 99999999); },
         "section 0: key-frame list of 99999999 bytes does not fit the section"},
        {"negative key-frame list length", [&](auto& f, const Section& s) { putI32(f, s.entry.sectionEnd + kL1, -5); },
         "key-frame list of -5 bytes"},
        {"mark list length",
         [&](auto& f, const Section& s) {
             // Going back from the key-frame list's length come the list's text and then the mark
             // list's own length, hence the text size and 4 more bytes.
             putI32(f, s.entry.sectionEnd + kL1 - 4 - static_cast<std::int64_t>(joinLines(s.keyFrameLines).size()),
                    1 << 30);
         },
         "mark list of 1073741824 bytes does not fit"},
        {"recorded start before the file",
         [&](auto& f, const Section&) { putI32(f, static_cast<std::int64_t>(f.size()) - 16, -7); },
         "section 0: byte range -7..", false},
        {"stream link", [&](auto& f, const Section& s) { putI32(f, s.entry.sectionStart, 0x7FFFFFF0); }, "stream link",
         false},
        {"picture width", [&](auto& f, const Section& s) { putI32(f, s.frameDataStart + 4, 0); }, "picture size 0 x 16",
         false},
        {"picture height", [&](auto& f, const Section& s) { putI32(f, s.frameDataStart + 8, 1 << 20); },
         "picture size 24 x 1048576", false},
        {"frame count", [&](auto& f, const Section& s) { putI32(f, s.frameDataStart + 12, 99999999); },
         "frame count 99999999 does not fit the section's", false},
        {"frame interval", [&](auto& f, const Section& s) { putI32(f, s.frameDataStart + 20, 0); },
         "frame interval 0 ms", false},
        {"a strip, not a screen", [&](auto& f, const Section& s) { putI32(f, s.frameDataStart + 4, 2); },
         "picture size 2 x 16 is not a screen recording's", false},
        {"a day a frame", [&](auto& f, const Section& s) { putI32(f, s.frameDataStart + 20, 86400000); },
         "frame interval 86400000 ms is longer than an hour", false},
        {"section start inside where a program would be",
         [&](auto& f, const Section&) { putI32(f, static_cast<std::int64_t>(f.size()) - 16, 7); },
         "section 0: starts at byte 7", false},
        {"frame count that the section holds but its frame data does not",
         [&](auto& f, const Section& s) {
             // A record takes at least 4 bytes, so the frame data after its 160-byte header sets a
             // limit, and this count is one above it. With 1000 bytes of records, 250 could fit
             // and 251 is written.
             putI32(f, s.frameDataStart + 12,
                    static_cast<std::int32_t>((s.frameDataEnd - s.frameDataStart - 160) / 4 + 1));
         },
         "does not fit the frame data of"},
        {"key-frame offset",
         [&](auto& f, const Section& s) {
             // The list is pairs of frame and offset. Records start at offset 160, so 159 for
             // frame 3 is one byte too early. The list's length field is not rewritten, which is
             // why the new text must be as long as the old.
             std::string text = "0\r\n160\r\n3\r\n159\r\n";
             auto at = s.entry.sectionEnd + kL1 - static_cast<std::int64_t>(joinLines(s.keyFrameLines).size());
             ASSERT_EQ(text.size(), joinLines(s.keyFrameLines).size());  // same length, so it fits in place
             std::copy(text.begin(), text.end(), f.begin() + at);
         },
         "key frame 1 (frame 3 at offset 159) lies outside the frame data"},
        {"first payload size",
         [&](auto& f, const Section& s) {
             // The cursor fields take offsets 160, 164 and 168 of the frame data, so `at` is where
             // the cursor image begins and the size is the value just before it. The payload size
             // follows the image.
             std::int64_t at = s.frameDataStart + 160 + 12;  // after the cursor position and image size
             std::int32_t iconSize = loadI32(f.data() + at - 4);
             putI32(f, at + iconSize, 0x40000000);
         },
         "picture payload of 1073741824 bytes"},
        {"negative cursor image size", [&](auto& f, const Section& s) { putI32(f, s.frameDataStart + 168, -2); },
         "cursor image has a negative size"},
        {"section count in a multi-section trailer",
         [&](auto& f, const Section&) {
             // The length of 12 is given because the tag ends in zero bytes, and a string built
             // from the literal alone would stop at the first of them.
             std::string tag("vidpakedj\0\0\0", 12);
             std::copy(tag.begin(), tag.end(), f.end() - 12);
             // The section count stands 56 bytes before the end of the file; 51 is one more than
             // allowed.
             putI32(f, static_cast<std::int64_t>(f.size()) - 56, 51);
         },
         "section table: section count 51 is outside 1 to 50"},
        {"play settings without the mark list the file carries",
         [&](auto& f, const Section& s) { putI32(f, s.entry.sectionEnd + kSettings + 92, 0); },
         ""},  // the mark list is then part of the frame data and the file still reads
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid file, so no damage carries over to the next.
        Fixture f = validPlayer();
        c.mutate(f.file, f.section);
        std::string error = readEverything(f.file);
        // An empty text skips this comparison; the one-line check and the `recording` check still
        // apply.
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": got \"" << error << "\"";
        }
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
        EXPECT_EQ(Recording::fromBytes(f.file, "f").noRecording(), !c.recording) << c.name;
    }
}

TEST(Malformed, BlockRectangleLargerThanThePictureIsRefused) {
    Fixture f = validPlayer();
    RecordBlock b;
    std::int64_t blockAt = firstBlockOfRecord1(f, b);
    // The right edge stays where it was, so moving the left one makes the block far wider than the
    // picture, and that is refused rather than clipped.
    putI32(f.file, blockAt + 4, -100000);  // left
    EXPECT_NE(readEverything(f.file).find("record 1: block rectangle (-100000,"), std::string::npos)
        << readEverything(f.file);
}

TEST(Malformed, RectanglePartlyOutsideThePictureIsClipped) {
    Fixture f = validPlayer();
    RecordBlock b;
    std::int64_t blockAt = firstBlockOfRecord1(f, b);
    // Both edges move together, so the width still matches the block's payload. A block 8 wide
    // would run from 20 to 28, with 4 columns beyond the picture's 24.
    putI32(f.file, blockAt + 4, 24 - b.width() / 2);  // move it half off the right edge
    putI32(f.file, blockAt + 12, 24 - b.width() / 2 + b.width());
    EXPECT_EQ(readEverything(f.file), "");
}

TEST(Malformed, EveryTruncationAndManyCorruptionsFailCleanly) {
    Fixture f = validPlayer();
    // Lengths go up in steps of 7 from the empty file, so cuts fall at varying places within the
    // 4-byte fields.
    for (std::size_t n = 0; n < f.file.size(); n += 7) {
        std::vector<std::uint8_t> cut(f.file.begin(), f.file.begin() + static_cast<std::ptrdiff_t>(n));
        readEverything(cut);  // any error is fine; the sanitizer build catches anything worse
    }
    // The fixed seed gives the same 400 damaged files on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint8_t> bad = f.file;
        // Up to four bytes change: a position can come up twice, or a new value can equal the old.
        // Some files may therefore still read, and the result is not checked.
        for (int j = 0; j < 4; ++j) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
        readEverything(bad);
    }
}

}  // namespace
}  // namespace rec
