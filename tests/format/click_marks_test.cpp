// Click marks typed when a section is read: what a mark list written into a
// recording, well formed or not, gives the player.
#include <gtest/gtest.h>

#include "format/click_marks.h"
#include "format/section.h"
#include "tests/support/test_recordings.h"

namespace rec {
namespace {

// One row of the table below: `what` names the row in failure messages, `records` go into a
// section as text, and `marks` is the typed list expected back.
struct Case {
    const char* what;
    std::vector<MarkRecord> records;
    std::vector<ClickMark> marks;
};

MarkRecord record(const std::string& frame, const std::string& x, const std::string& y, const std::string& kind) {
    return {frame, x, y, kind, {"10", "10", "0", "0"}};
}

TEST(ClickMarks, TypedOnceFromTheRecordingsTextWithBadTextSkippedOrNotDrawn) {
    constexpr auto Red = MarkKind::Red, Yellow = MarkKind::Yellow, Double = MarkKind::DoubleRed;
    // Expected marks stand in frame order, whatever the order of the records. Kind is matched as
    // exact text, so "02" is red, and a frame must be plain decimal, so "07" is dropped; a
    // position may also be hexadecimal: "0x10" gives 16 and "$20" gives 32. Of neighbouring
    // records for one frame the second wins: frame 9 comes three times in a row and keeps 6, 6.
    // Frame 5 returns after frame 6, which makes no pair, so its first record stays.
    const Case cases[] = {
        {"kinds, in frame order",
         {record("4", "1", "2", "3"), record("1", "5", "6", "2"), record("2", "7", "8", "1")},
         {{1, 5, 6, Yellow}, {2, 7, 8, Red}, {4, 1, 2, Double}}},
        {"any other kind is red",
         {record("1", "0", "0", "02"), record("2", "0", "0", ""), record("3", "0", "0", "3 "),
          record("4", "0", "0", "x")},
         {{1, 0, 0, Red}, {2, 0, 0, Red}, {3, 0, 0, Red}, {4, 0, 0, Red}}},
        {"a frame only as its decimal text",
         {record("07", "1", "1", "1"), record(" 7", "1", "1", "1"), record("+7", "1", "1", "1"),
          record("$7", "1", "1", "1"), record("0x7", "1", "1", "1"), record("7.0", "1", "1", "1"),
          record("-1", "1", "1", "1"), record("", "1", "1", "1"), record("99999999999", "1", "1", "1"),
          record("\xB5\xDA", "1", "1", "1"), record("2147483647", "1", "1", "2")},
         {{2147483647, 1, 1, Yellow}}},
        {"of a pair the second, else the first",
         {record("9", "5", "5", "1"), record("9", "6", "6", "3"), record("9", "7", "7", "2"),
          record("5", "1", "1", "1"), record("6", "0", "0", "1"), record("5", "2", "2", "2")},
         {{5, 1, 1, Red}, {6, 0, 0, Red}, {9, 6, 6, Double}}},
        {"07 is no partner of 7", {record("7", "10", "20", "1"), record("07", "1", "2", "2")}, {{7, 10, 20, Red}}},
        {"a position not a number: marked, not drawn",
         {record("3", "abc", "4", "2"), record("4", "1", "", "1"), record("5", "0x10", "$20", "1")},
         {{3, std::nullopt, 4, Yellow}, {4, 1, std::nullopt, Red}, {5, 16, 32, Red}}},
    };
    for (const Case& c : cases) {
        SectionOptions o;
        // The records pass through a written player file, so reading the list is tested along with
        // typing it.
        o.marks = c.records;
        const std::vector<std::uint8_t> file =
            testing::singlePlayer(testing::writeSection(testing::makeRecording(16, 16, 3), o));
        auto layout = locateSections(file);
        ASSERT_TRUE(layout) << c.what;
        auto s = readSection(file, *layout, 0);
        ASSERT_TRUE(s) << c.what << ": " << s.error();
        EXPECT_EQ(s->marks, c.marks) << c.what;
    }
}

TEST(ClickMarks, ACutShortRecordIsLeftOutAndOnlyFramesOfTheSectionAreMarked) {
    // Eight texts make one record: nineteen texts give two whole records and three left over,
    // which are dropped.
    const std::vector<ClickMark> marks = clickMarks(markRecords({"2", "1", "1", "1", "10", "10", "0", "0",  //
                                                                 "8", "1", "1", "1", "10", "10", "0", "0",  //
                                                                 "5", "1", "1"}));                          // cut short
    ASSERT_EQ(marks.size(), 2u);
    // Addresses are compared, not values: the result points into `marks`, which must outlive it.
    EXPECT_EQ(clickMarkAt(marks, 8), &marks[1]);
    EXPECT_EQ(clickMarkAt(marks, 5), nullptr);
    // The second argument is an exclusive bound: with 8, the mark on frame 8 is left out.
    EXPECT_EQ(markedFrames(marks, 8), std::vector<std::int32_t>{2});
}

}  // namespace
}  // namespace rec
