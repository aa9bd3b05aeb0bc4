// Reading the text of a recording our writer made from pictures with known
// text: each text once, at the time it stood whole, until it went away.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "screen_text/screen_text.h"
#include "tests/screen_text/text_pictures.h"

namespace {

using screen_text::ScreenText;

class Reading : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const rec::SectionWriter w = rec::testing::sectionOfPictures(rec::testing::officeScene());
        recording_ = rec::testing::opened(rec::testing::singlePlayer(w));
        texts_ = screen_text::readSectionText(*recording_, 0, screen_text::TextOptions{});
    }
    static void TearDownTestSuite() { recording_.reset(); }

    static std::vector<ScreenText> withText(const std::string& text) {
        std::vector<ScreenText> found;
        std::copy_if(texts_.begin(), texts_.end(), std::back_inserter(found),
                     [&](const ScreenText& t) { return t.text == text; });
        return found;
    }
    static std::string all() {
        std::string s;
        for (const ScreenText& t : texts_)
            s += t.text + " " + std::to_string(t.startMs) + "-" + std::to_string(t.endMs) + " at " +
                 std::to_string(t.box.x) + "," + std::to_string(t.box.y) + "\\n";
        return s;
    }

    static inline std::shared_ptr<const rec::Recording> recording_;
    static inline std::vector<ScreenText> texts_;
};

TEST_F(Reading, EachTextOnceFromWhenItStoodWholeUntilItWentAway) {
    constexpr int kFrame = rec::testing::kSceneInterval;
    struct Case {
        std::string text;
        std::int64_t start, end;
        int x, y;  // where it was drawn
    };
    const Case cases[] = {
        {"Number of copies", 0, 6000, 20, 70},
        {"Format Cells", 500, 4000, 20, 20},
        {"设置单元格格式", 2000, 6000, 220, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = withText(c.text);
        ASSERT_EQ(found.size(), 1u) << all();
        EXPECT_NEAR(double(found[0].startMs), double(c.start), kFrame);
        EXPECT_NEAR(double(found[0].endMs), double(c.end), kFrame);
        EXPECT_NEAR(found[0].box.x, c.x, 3);
        EXPECT_NEAR(found[0].box.y, c.y, 5);
        EXPECT_EQ(found[0].section, 0);
    }
}

TEST_F(Reading, ScrolledTextIsANewEntry) {
    const auto found = withText("Paste Special");
    ASSERT_EQ(found.size(), 2u) << all();
    EXPECT_NEAR(double(found[0].startMs), 1000, 100);
    EXPECT_NEAR(double(found[0].endMs), 3000, 100);
    EXPECT_NEAR(double(found[1].startMs), 3000, 100);
    EXPECT_NEAR(double(found[1].endMs), 6000, 100);
    EXPECT_GT(found[0].box.y, found[1].box.y);
}

TEST_F(Reading, AClockThatNeverStaysIsNotRead) {
    for (const ScreenText& t : texts_) EXPECT_EQ(t.text.find("12"), std::string::npos) << all();
    EXPECT_EQ(texts_.size(), 5u) << all();
}

// A line typed a word every 1.5 s: each pause is long enough for what was
// typed so far to be read, yet the line is one text, from when it stood whole.
TEST(ReadingTyping, ALineTypedWordByWordIsOneTextFromWhenItWasWhole) {
    const QString words[] = {QStringLiteral("Insert"), QStringLiteral("the"), QStringLiteral("quarterly"),
                             QStringLiteral("figures")};
    std::vector<rec::Image> frames;
    for (int n = 0; n < 90; ++n) {  // 100 ms a frame: words at 0, 1.5, 3 and 4.5 s, then 4.5 s still
        QString line;
        for (int w = 0; w < 4 && w * 15 <= n; ++w) line += (w ? QStringLiteral(" ") : QString()) + words[w];
        frames.push_back(rec::testing::pictureWithText(400, 100, {{line, 20, 40, 15}}));
    }
    const auto recording = rec::testing::opened(rec::testing::singlePlayer(rec::testing::sectionOfPictures(frames)));
    const auto texts = screen_text::readSectionText(*recording, 0, screen_text::TextOptions{});
    std::string all;
    for (const ScreenText& t : texts) all += t.text + " " + std::to_string(t.startMs) + "\n";
    ASSERT_EQ(texts.size(), 1u) << all;
    EXPECT_EQ(texts[0].text, "Insert the quarterly figures");
    EXPECT_NEAR(double(texts[0].startMs), 4500, 100);
    EXPECT_EQ(texts[0].endMs, 9000);
}

std::size_t threadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Tesseract's OpenMP threads, started by a reading and kept by OpenMP after
// it, would only get in the way of readers on other threads: a reader on a
// thread of its own reads on that thread alone, its reader made elsewhere.
TEST(LineReader, ReadsOnTheThreadThatReadsAlone) {
    const rec::Image picture =
        rec::testing::pictureWithText(400, 60, {{QStringLiteral("Format Cells and Paste Special"), 20, 20, 14}});
    screen_text::LineReader reader;
    const std::size_t before = threadCount();
    std::vector<screen_text::Line> lines;
    std::thread([&] { lines = reader.read(picture, {0, 0, 400, 60}, 60); }).join();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Format Cells and Paste Special");
    EXPECT_EQ(threadCount(), before);
}

TEST(LineReader, AMissingLanguageNamesItsPackage) {
    try {
        screen_text::LineReader reader("eng+xx_Yy");
        FAIL() << "read without the data";
    } catch (const screen_text::MissingLanguage& e) {
        EXPECT_EQ(e.package, "tesseract-ocr-xx-yy");
        EXPECT_NE(std::string(e.what()).find("tesseract-ocr-xx-yy"), std::string::npos);
    }
}

}  // namespace
