// rectool thumbs: the contact sheet read back as a picture. Every frame of the
// fixture is one flat colour of its own, so a thumbnail is found on the sheet
// by its colour and its place, size and labels checked from there.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "format/bmp.h"
#include "format/icon.h"
#include "format/png.h"

namespace {

namespace fs = std::filesystem;
using Blob = std::vector<std::uint8_t>;

constexpr int kFrameWidth = 320, kFrameHeight = 200;
constexpr int kCursorX = 150, kCursorY = 90;
// Full red and blue without green: no frame's colour equals it, and its strong blue keeps it from
// counting as reddish().
constexpr std::uint32_t kCursorColour = 0xFFFF00FFu;

// The edges are inclusive: left 10 and right 249 make a width of 240. Sizes mean something only
// when found() is true, as find() returns inverted edges for a colour that is absent.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    long pixels = 0;
    bool found() const { return pixels > 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

struct ToolRun {
    int status;
    std::string err;
};

class Thumbs : public ::testing::Test {
protected:
    // The order matters: the pictures and the icon must be on disk before the JSON that names them
    // is packed into a recording.
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("thumbs-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        for (int f = 0; f < 10; ++f) {
            // Saturated colours RGB565 holds exactly, none grey, none red.
            const std::uint32_t r = 2 + 2 * f, g = 50 - 3 * f, b = 8 + 2 * f;
            // Red and blue climb by 2 and green falls by 3, so the ten colours differ. Frame 0 is
            // (2, 50, 8) and frame 9 is (20, 23, 26), within the limits of 31, 63 and 31.
            colours_.push_back(rec::rgb565ToArgb(r << 11 | g << 5 | b));
            write("f" + std::to_string(f) + ".png",
                  rec::encodePng(rec::Image(kFrameWidth, kFrameHeight, colours_.back())));
        }
        write("cursor.ico", rec::encodeIcon(rec::Image(4, 4, kCursorColour), rec::IconEncoding::Bmp32));
        // frames(0, 2) gives ["f0.png", "f1.png", "f2.png"]; only the first name goes in without a
        // comma before it.
        auto frames = [](int from, int to) {
            std::string list;
            for (int f = from; f <= to; ++f) list += (list.empty() ? "\"f" : ", \"f") + std::to_string(f) + ".png\"";
            return "[" + list + "]";
        };
        // Key frames 0, 4, 8 and marks at 2, 4, 9: five thumbnails.
        std::ofstream(dir_ / "one.json") << R"({"sections": [{"frames": )" << frames(0, 9) << R"(,
            "frameInterval": 500, "keyFrameSpacing": 4,
            "cursor": [{"x": )" << kCursorX
                                         << R"(, "y": )" << kCursorY << R"(, "icon": "cursor.ico"}],
            "marks": [{"frame": 2, "x": 5, "y": 5}, {"frame": 4, "x": 5, "y": 5}, {"frame": 9, "x": 5, "y": 5}]}]})";
        // No key frame spacing is given here; the heading test relies on each section showing its
        // first frame alone, f0 and f3.
        std::ofstream(dir_ / "two.json") << R"({"sections": [
            {"caption": "第一节", "frames": )"
                                         << frames(0, 2) << R"(, "cursorRecorded": false},
            {"caption": "第二节", "frames": )"
                                         << frames(3, 5) << R"(, "cursorRecorded": false}]})";
        for (const char* name : {"one", "two"}) {
            const std::string n = name;
            // The recordings come from the tool's own pack command, so a fault in packing shows
            // here and not as a wrong sheet.
            ASSERT_EQ(run("pack " + path(n + ".json") + " -o " + path(n + ".rec")).status, 0) << n;
        }
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static void write(const std::string& name, const Blob& b) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static std::string path(const std::string& name) { return (dir_ / name).string(); }
    // Stdout is thrown away. The stderr file is reused by each run, so it is read before
    // returning.
    static ToolRun run(const std::string& args) {
        const std::string err = path("stderr");
        const int raw = std::system((std::string(RECTOOL) + " " + args + " >/dev/null 2>" + err).c_str());
        std::ifstream in(err);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
    }
    // Runs thumbs on `recording` and reads the sheet back.
    static rec::Image sheet(const std::string& recording, const std::string& options) {
        const ToolRun r = run("thumbs " + path(recording) + " -o " + path("sheet.png") + " " + options);
        EXPECT_EQ(r.status, 0) << options << ": " << r.err;
        std::ifstream in(dir_ / "sheet.png", std::ios::binary);
        const Blob bytes(std::istreambuf_iterator<char>(in), {});
        rec::Image img;
        std::string error;
        // ASSERT macros need a function returning void, so a failure is only recorded here and an
        // unusable picture may go back to the caller.
        EXPECT_TRUE(rec::decodePng(bytes, img, error)) << error;
        // Removed so that a later run which writes nothing cannot be judged by this sheet.
        fs::remove(dir_ / "sheet.png");
        return img;
    }
    static Box find(const rec::Image& img, std::uint32_t colour) {
        // The edges start inverted, past the far side and at -1, so the first matching pixel sets
        // all four. Without a match the count stays 0.
        Box b{img.width, img.height, -1, -1, 0};
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y) == colour) {
                    // Only exact matches widen the box. A cursor inside the thumbnail changes some
                    // pixels there but leaves the outer edges, and so the box, as they are.
                    b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y),
                         b.pixels + 1};
                }
        return b;
    }
    // Pixels of the strip under a thumbnail that `pick` accepts.
    template <class Pick>
    static int countUnder(const rec::Image& img, const Box& b, Pick pick) {
        int n = 0;
        // Seventeen rows, starting a little below the picture: for a bottom of 100, rows 103 to
        // 119, cut off at the foot of the sheet.
        for (int y = b.bottom + 3; y <= std::min(img.height - 1, b.bottom + 19); ++y)
            for (int x = b.left; x <= b.right; ++x) n += pick(img.at(x, y));
        return n;
    }
    // Red must stand well above green and blue. A grey has three equal channels, so it cannot pass
    // at any brightness.
    static bool reddish(std::uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 140 && (p & 0xFF) < 140; }

    static inline fs::path dir_;
    static inline std::vector<std::uint32_t> colours_;
};

TEST_F(Thumbs, SheetHoldsTheChosenFramesInRowsOfColumns) {
    struct Case {
        std::string options;
        int columns, width;
        // In ascending order, as the boxes are collected below. With --every, key frames and marks
        // no longer choose: 3 seconds are six frames of 500 ms, giving 0 and 6 although 2, 4 and 9
        // are marked.
        std::vector<int> frames;
    } cases[] = {
        {"", 4, 240, {0, 2, 4, 8, 9}},  // key frames and marks, defaults
        {"--columns 2 --width 80", 2, 80, {0, 2, 4, 8, 9}},
        {"--every 1 --columns 3 --width 100", 3, 100, {0, 2, 4, 6, 8}},  // 500 ms a frame
        {"--every 3 --width 64", 4, 64, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const rec::Image img = sheet("one.rec", c.options);
        // Scaled in proportion and rounded to the nearest: a width of 100 gives 62.5, so 63, and a
        // width of 240 gives exactly 150.
        const int height = (c.width * kFrameHeight + kFrameWidth / 2) / kFrameWidth;
        std::vector<Box> boxes;
        for (int f = 0; f < 10; ++f) {
            const Box b = find(img, colours_[f]);
            const bool wanted = std::count(c.frames.begin(), c.frames.end(), f) != 0;
            // Checked both ways: a chosen frame must be there and one not chosen must be absent.
            EXPECT_EQ(b.found(), wanted) << "frame " << f;
            if (!wanted || !b.found()) continue;
            // The whole thumbnail is the frame's colour, but for the scaled cursor.
            EXPECT_EQ(b.width(), c.width) << "frame " << f;
            EXPECT_EQ(b.height(), height) << "frame " << f;
            // At 240 by 150 more than 34200 of the 36000 pixels must match, which leaves room for
            // the cursor but not for a wrong or blended picture.
            EXPECT_GT(b.pixels, long{b.width()} * b.height() * 95 / 100) << "frame " << f;
            boxes.push_back(b);
        }
        // Stops the test if a thumbnail is missing, since the code below indexes the boxes by
        // position.
        ASSERT_EQ(boxes.size(), c.frames.size());
        // Frame order, row by row.
        for (std::size_t k = 1; k < boxes.size(); ++k) {
            // With five thumbnails in four columns, k = 4 opens the second row: back at the first
            // left edge and clear of the row above.
            if (k % c.columns == 0) {
                EXPECT_EQ(boxes[k].left, boxes[0].left) << k;
                EXPECT_GT(boxes[k].top, boxes[k - 1].bottom + 10) << k;  // below the label
            } else {
                EXPECT_EQ(boxes[k].top, boxes[k - 1].top) << k;
                EXPECT_GT(boxes[k].left, boxes[k - 1].right) << k;
            }
        }
        // The sheet is as wide as its columns, with even margins.
        const int pitch = boxes.size() > 1 ? boxes[1].left - boxes[0].left : c.width;
        // The left margin counts twice, once for each side. Empty columns keep their room: --every
        // 3 shows two thumbnails on a sheet four columns wide.
        EXPECT_EQ(img.width, 2 * boxes[0].left + (c.columns - 1) * pitch + c.width);
        EXPECT_LT(img.height - boxes.back().bottom, 60);
    }
}

TEST_F(Thumbs, LabelsUnderEveryThumbnailAndTheMarkSignOnMarkedFrames) {
    // Five columns put all five thumbnails in one row.
    const rec::Image img = sheet("one.rec", "--columns 5 --width 160");
    // The corner lies in the margin, so it shows the background colour.
    const std::uint32_t background = img.at(0, 0);
    for (int f : {0, 2, 4, 8, 9}) {
        const Box b = find(img, colours_[f]);
        ASSERT_TRUE(b.found()) << f;
        // This shows that a label is drawn, not what it says.
        EXPECT_GT(countUnder(img, b, [&](std::uint32_t p) { return p != background; }), 40) << "frame " << f;
        const bool marked = f == 2 || f == 4 || f == 9;
        // Frame 4 is a key frame as well as marked and must still carry the sign; 0 and 8 are key
        // frames only and must not.
        EXPECT_EQ(countUnder(img, b, reddish) > 5, marked) << "frame " << f;
    }
}

TEST_F(Thumbs, AtFullSizeAThumbnailIsThePictureWithItsCursor) {
    // At the frame's own width nothing is scaled, so every pixel can be compared exactly.
    const rec::Image img = sheet("one.rec", "--width " + std::to_string(kFrameWidth));
    const Box b = find(img, colours_[4]);
    ASSERT_TRUE(b.found());
    rec::Image expected(kFrameWidth, kFrameHeight, colours_[4]);
    rec::drawImageBlended(expected, rec::Image(4, 4, kCursorColour), kCursorX, kCursorY);
    // Counted first and checked once, so a mismatch reports one failure instead of up to 64000.
    int different = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) different += img.at(b.left + x, b.top + y) != expected.at(x, y);
    EXPECT_EQ(different, 0);
}

TEST_F(Thumbs, EverySectionUnderItsOwnHeading) {
    const rec::Image img = sheet("two.rec", "--width 120");
    const std::uint32_t background = img.at(0, 0);
    const Box first = find(img, colours_[0]), second = find(img, colours_[3]);
    ASSERT_TRUE(first.found());
    ASSERT_TRUE(second.found());
    for (int f : {1, 2, 4, 5}) EXPECT_FALSE(find(img, colours_[f]).found()) << f;  // only the key frames
    // Each section starts a row of its own, under a heading.
    EXPECT_EQ(second.left, first.left);
    // The gap must hold the label of the first section's thumbnail and the heading of the second
    // section.
    EXPECT_GT(second.top, first.bottom + 40);
    for (const Box& b : {first, second}) {
        int ink = 0;
        // Looks at the 24 rows from 28 to 5 above the thumbnail, across to the right edge as a
        // heading may be wider than the picture. The first thumbnail must therefore sit at least
        // 28 rows down.
        for (int y = b.top - 28; y < b.top - 4; ++y)
            for (int x = b.left; x < img.width; ++x) ink += img.at(x, y) != background;
        EXPECT_GT(ink, 100) << "heading above the thumbnail at " << b.top;
    }

    // Sections count from 0, so this picks the second; the sheet then loses the first one's row
    // and heading.
    const rec::Image one = sheet("two.rec", "--section 1 --width 120");
    EXPECT_FALSE(find(one, colours_[0]).found());
    EXPECT_TRUE(find(one, colours_[3]).found());
    EXPECT_LT(one.height, img.height);
}

TEST_F(Thumbs, BadArgumentsAndFiles) {
    write("garbage", Blob(5000, 0x41));
    const std::string one = path("one.rec") + " ";
    // Shared by the failing cases so that one check at the end shows none of them left a sheet
    // behind.
    const std::string out = " -o " + path("x.png");
    // Status 1 is for arguments, 2 for files that cannot be read or written. 100 columns and a
    // width of 4096 are each accepted alone; together they need 409600 pixels before any gap, so
    // only the size of the whole sheet is refused.
    struct Case {
        std::string args;
        int status;
        std::string error;
    } cases[] = {
        {"thumbs" + out, 1, "expected one FILE"},
        {"thumbs " + one, 1, "-o is required"},
        {"thumbs " + one + "--columns 0" + out, 1, "--columns 0 is outside 1..100"},
        {"thumbs " + one + "--width 8" + out, 1, "--width 8 is outside"},
        {"thumbs " + one + "--every 0" + out, 1, "--every 0 is outside"},
        {"thumbs " + one + "--every soon" + out, 1, "is not a number"},
        {"thumbs " + one + "--rows 2" + out, 1, "unknown option --rows"},
        {"thumbs " + one + "--columns 100 --width 4096" + out, 1, "the sheet would be"},
        {"thumbs " + path("garbage") + out, 2, "holds no recording"},
        {"thumbs " + path("missing.rec") + out, 2, "cannot open"},
        {"thumbs " + one + "--section 1" + out, 1, "--section 1: the recording has one section"},
        {"thumbs " + one + "-o " + path("no-such-folder/x.png"), 2, "cannot write"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
        // File errors must be a single line; for argument errors the number of lines is left open.
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

}  // namespace
