// rectool as other tools call it: its commands, outputs and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "format/bmp.h"
#include "format/icon.h"
#include "format/png.h"

namespace {

namespace fs = std::filesystem;
using Blob = std::vector<std::uint8_t>;

// What one call of the tool left behind: the whole of its standard output and error, and its exit
// status, or -1 when no normal exit was reported, a value that no test expects.
struct ToolRun {
    int status;
    std::string out, err;
};

// Packs two recordings once for the whole suite, then has the tests run the tool as a child
// process on them and compare what it prints and writes with the pictures and bytes kept here.
// one.rec has one section of six frames with audio, cursor, caption text and a mark; two.rec has
// two captioned sections and no audio. All tests share one directory, so a new output needs a name
// that no other test relies on.
class Rectool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("rectool-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "frames");
        for (int n = 0; n < 6; ++n) {
            // Kept as the expected pictures: the tests compare what the tool extracts with these,
            // pixel for pixel.
            frames_.push_back(frame(n));
            write(dir_ / "frames" / ("f" + std::to_string(n) + ".png"), rec::encodePng(frames_.back()));
        }
        rec::Image arrow(4, 4, 0xFFFF0000u);
        write(dir_ / "arrow.ico", rec::encodeIcon(arrow, rec::IconEncoding::Bmp32));
        // Only shaped like a WAV: the four size bytes 1, 2, 3, 4 do not match the 25012 bytes
        // stored, so a tool that corrected or rebuilt the header would fail the byte comparison.
        wav_ = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'};
        for (int i = 0; i < 25000; ++i) wav_.push_back(static_cast<std::uint8_t>(i * 31));
        write(dir_ / "track.wav", wav_);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before pack reads it. The second cursor entry has no icon on purpose: frame 1 must still
        // show the arrow of the first.
        std::ofstream(dir_ / "one.json") << R"({"sections": [{
            "frames": "frames", "frameInterval": 333, "imageCoding": 3, "audioCoding": 1, "audio": "track.wav",
            "keyFrameSpacing": 2,
            "cursor": [{"x": 3, "y": 4, "icon": "arrow.ico"}, {"x": 5, "y": 6}],
            "captionText": {"text": "说明文字", "x": 1, "y": 2, "fontSize": 9},
            "marks": [{"frame": 2, "x": 4, "y": 4, "kind": 3}],
            "settings": {"windowTitle": "演示", "loopPlay": 1, "showTime": 1}}]})";
        // The other form of a descriptor: frames listed by name instead of a directory, and
        // several sections, each with its own caption.
        std::ofstream(dir_ / "two.json") << R"({"recordedShift": 1000, "sections": [
            {"caption": "第一节", "frames": ["frames/f0.png", "frames/f1.png"], "cursorRecorded": false},
            {"caption": "第二节", "frames": ["frames/f2.png"], "imageCoding": 1, "cursorRecorded": false}]})";
        ASSERT_EQ(run("pack " + path("one.json") + " -o " + path("one.rec")).status, 0);
        ASSERT_EQ(run("pack " + path("two.json") + " -o " + path("two.rec")).status, 0);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // The white line on row 5 is 3 + n pixels long, 3 for frame 0 and 8 for frame 5, so a picture
    // taken from the wrong frame never compares equal. With n above 17 the line would run past the
    // 20 pixels of the row.
    static rec::Image frame(int n) {
        rec::Image img(20, 12, rec::rgb565ToArgb(0x1234));  // a colour RGB565 holds exactly
        for (int x = 0; x < 3 + n; ++x) img.row(5)[x] = 0xFFFFFFFFu;
        return img;
    }
    static void write(const fs::path& p, const Blob& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A file that cannot be opened reads as empty, so an output the tool never wrote shows up as a
    // failed comparison or parse.
    static Blob read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Blob(std::istreambuf_iterator<char>(in), {});
    }
    // The result goes into a shell command as it is, so a name with spaces or shell characters
    // needs quotes from the caller.
    static std::string path(const std::string& name) { return (dir_ / name).string(); }
    // Goes through the shell, which does the redirection and takes quotes in args. Each run
    // overwrites the same two capture files, so runs must follow one another.
    static ToolRun run(const std::string& args) {
        std::string out = path("stdout"), err = path("stderr");
        int raw = std::system((std::string(RECTOOL) + " " + args + " >" + out + " 2>" + err).c_str());
        Blob o = read(out), e = read(err);
        // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512, and WEXITSTATUS takes the 2 out.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(o.begin(), o.end()),
                std::string(e.begin(), e.end())};
    }
    // EXPECT and not ASSERT, since ASSERT's bare return does not compile in a function that
    // returns a value. After a failed decode the test goes on with whatever img holds.
    static rec::Image png(const std::string& name) {
        rec::Image img;
        std::string error;
        EXPECT_TRUE(rec::decodePng(read(dir_ / name), img, error)) << error;
        return img;
    }

    // Static, because the fixture object is made anew for each test while the set-up runs once.
    static inline fs::path dir_;
    static inline std::vector<rec::Image> frames_;
    static inline Blob wav_;
};

TEST_F(Rectool, InfoJsonDescribesEverySection) {
    ToolRun r = run("info " + path("one.rec") + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["multiSection"], false);
    EXPECT_EQ(j["sectionCount"], 1);
    const auto& s = j["sections"][0];
    for (const char* key : {"index", "caption", "sectionStart", "sectionEnd", "frameDataStart", "frameWidth",
                            "frameHeight", "frameCount", "frameInterval", "imageCoding", "audioCoding", "hasAudio",
                            "cursorRecorded", "keyFrames", "markCount", "captionText", "windowTitle", "playSettings"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["frameWidth"], 20);
    EXPECT_EQ(s["frameCount"], 6);
    EXPECT_EQ(s["frameInterval"], 333);
    EXPECT_EQ(s["hasAudio"], true);
    EXPECT_EQ(s["cursorRecorded"], true);
    EXPECT_EQ(s["keyFrames"][0], nlohmann::json::array({0, 160}));
    // Six frames with keyFrameSpacing 2 make three key frames.
    EXPECT_EQ(s["keyFrames"].size(), 3u);
    EXPECT_EQ(s["markCount"], 1);
    EXPECT_EQ(s["captionText"], "说明文字");
    EXPECT_EQ(s["windowTitle"], "演示");
    EXPECT_EQ(s["playSettings"]["loopPlay"], 1);
    // The settings in one.json do not name hasMarkList; the descriptor only lists a mark.
    EXPECT_EQ(s["playSettings"]["hasMarkList"], 1);

    ToolRun two = run("info " + path("two.rec") + " --json");
    ASSERT_EQ(two.status, 0) << two.err;
    auto t = nlohmann::json::parse(two.out);
    EXPECT_EQ(t["multiSection"], true);
    EXPECT_EQ(t["sections"][1]["caption"], "第二节");
    EXPECT_EQ(t["sections"][1]["imageCoding"], 1);

    ToolRun text = run("info " + path("two.rec"));
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("multi-section player, 2 sections"), std::string::npos) << text.out;
}

TEST_F(Rectool, FrameAndFramesWriteTheRecordedPictures) {
    ASSERT_EQ(run("frame " + path("one.rec") + " --frame 3 -o " + path("f3.png")).status, 0);
    EXPECT_EQ(png("f3.png"), frames_[3]);
    ASSERT_EQ(run("frame " + path("one.rec") + " --frame 1 --cursor -o " + path("c1.png")).status, 0);
    rec::Image withCursor = png("c1.png");
    // Row 6 lies below the white line on row 5, so red here can only come from the icon, carried
    // over from frame 0's cursor entry.
    EXPECT_EQ(withCursor.at(5, 6), 0xFFFF0000u);  // the red cursor at frame 1's position
    EXPECT_EQ(withCursor.at(0, 0), frames_[1].at(0, 0));

    // Both ends of the range count, and the files carry the frame's own number, not a count from
    // 0.
    ASSERT_EQ(run("frames " + path("one.rec") + " --range 2:4 -o " + path("out")).status, 0);
    for (int n = 2; n <= 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "out/frame-%06d.png", n);
        EXPECT_EQ(png(name), frames_[n]) << name;
    }
    // Frame 5 exists in the recording, so its absence here shows that the range ended at 4.
    EXPECT_FALSE(fs::exists(dir_ / "out/frame-000005.png"));
    EXPECT_EQ(run("frames " + path("one.rec") + " --null").status, 0);
    // Frames are counted from 0 within their section: frame 0 of section 1 is f2.png.
    ASSERT_EQ(run("frame " + path("two.rec") + " --section 1 --frame 0 -o " + path("s1.png")).status, 0);
    EXPECT_EQ(png("s1.png"), frames_[2]);
}

TEST_F(Rectool, AudioIsTheStoredTrackByteForByte) {
    ASSERT_EQ(run("audio " + path("one.rec") + " -o " + path("a.wav")).status, 0);
    EXPECT_EQ(read(dir_ / "a.wav"), wav_);
    // Without --section the command takes section 0. The command line itself is right, hence
    // status 2 and not 1.
    ToolRun none = run("audio " + path("two.rec") + " -o " + path("b.wav"));
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("section 0 has no audio track"), std::string::npos) << none.err;
}

TEST_F(Rectool, BundleAppendsTheRecordingToAProgram) {
    // Filler in place of a real program; its length fixes where the appended recording must start.
    write(dir_ / "program", Blob(4096, 0x90));
    ASSERT_EQ(
        run("bundle " + path("two.rec") + " --section 1 --player " + path("program") + " -o " + path("b1")).status, 0);
    // The file passed as --player was written without an execute bit, so bundle has to set it.
    EXPECT_NE(fs::status(dir_ / "b1").permissions() & fs::perms::owner_exec, fs::perms::none);
    Blob bundled = read(dir_ / "b1");
    EXPECT_TRUE(std::all_of(bundled.begin(), bundled.begin() + 4096, [](std::uint8_t b) { return b == 0x90; }));
    ToolRun info = run("info " + path("b1") + " --json");
    ASSERT_EQ(info.status, 0) << info.err;
    auto j = nlohmann::json::parse(info.out);
    EXPECT_EQ(j["multiSection"], false);
    // Offsets count from the start of the whole file, program included. The one section taken from
    // two.rec is now section 0.
    EXPECT_EQ(j["sections"][0]["sectionStart"], 4096);
    ASSERT_EQ(run("frame " + path("b1") + " --frame 0 -o " + path("b1.png")).status, 0);
    EXPECT_EQ(png("b1.png"), frames_[2]);

    ASSERT_EQ(run("bundle " + path("two.rec") + " --player " + path("program") + " -o " + path("b2")).status, 0);
    ToolRun both = run("info " + path("b2") + " --json");
    EXPECT_EQ(nlohmann::json::parse(both.out)["sectionCount"], 2);
}

// A name in GBK bytes (第一课.rec), as archives copied from Chinese Windows
// have: read, and shown decoded (the HTML export's title: tests/web).
TEST_F(Rectool, NamesInGbkAreShownDecoded) {
    // Two bytes a character, six in all, before the ASCII extension.
    const std::string gbk = path("\xB5\xDA\xD2\xBB\xBF\xCE.rec");
    fs::copy_file(path("two.rec"), gbk, fs::copy_options::overwrite_existing);
    const ToolRun info = run("info '" + gbk + "' --json");
    ASSERT_EQ(info.status, 0) << info.err;
    // The name alone, without its directory, and in UTF-8, as JSON requires.
    EXPECT_EQ(nlohmann::json::parse(info.out)["file"], "第一课.rec");
}

// Status 1 is for a command line that cannot be carried out as given, status 2 for a file or
// recording that fails it. Each case's error is a part of the message, not all of it. /dev/full
// opens but refuses every write, which tests a failure that shows only once data is written.
TEST_F(Rectool, ExitStatusesAndOneLineErrors) {
    write(dir_ / "garbage", Blob(5000, 0x41));
    struct Case {
        std::string args;
        int status;
        std::string error;
    } cases[] = {
        {"", 1, "usage"},
        {"bogus", 1, "unknown command bogus"},
        {"info", 1, "expected one FILE"},
        {"frame " + path("one.rec") + " --frame 6 -o x.png", 1, "--frame 6 is outside 0..5"},
        {"frames " + path("one.rec") + " --range 4:2 --null", 1, "--range 4:2"},
        {"frame " + path("one.rec") + " --frame 1", 1, "-o is required"},
        {"info " + path("missing.rec"), 2, "cannot open"},
        {"info " + path("garbage"), 2, path("garbage") + " holds no recording"},
        {"frame " + path("one.rec") + " --section 1 --frame 0 -o x.png", 1,
         "--section 1: the recording has one section"},
        {"audio " + path("two.rec") + " --section 2 -o x.wav", 1, "--section 2: the recording has 2 sections, 0 to 1"},
        {"thumbnail " + path("garbage") + " " + path("thumb.png"), 2, "holds no recording"},
        {"thumbnail " + path("one.rec") + " " + path("thumb.png") + " --size 0", 1, "--size"},
        {"audio " + path("one.rec") + " -o /dev/full", 2, "rectool: cannot write /dev/full: No space left on device"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        } else if (!c.args.empty()) {
            // the problem, then where the usage is, never the whole usage
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
            // For a command without arguments find gives npos, and substr then keeps the whole
            // string.
            const std::string command = c.args.substr(0, c.args.find(' '));
            const std::string help =
                command == "bogus" ? "see 'rectool --help'" : "see 'rectool " + command + " --help'";
            // The newlines on both sides make the hint a line of its own.
            EXPECT_NE(r.err.find("\n" + help + "\n"), std::string::npos) << r.err;
        }
    }
    // The --size 0 case names the same output, so it must have left no file either.
    EXPECT_FALSE(fs::exists(path("thumb.png")));  // a file without a recording gets no thumbnail

    // A command's usage on asking: its own lines, nothing of the others'.
    const ToolRun help = run("thumbnail --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("  thumbnail FILE OUT.png"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("  thumbs "), std::string::npos) << help.out;
}

// The picture at a tenth of the first section, or past a blank one the first
// key frame that is not; longest side --size (never enlarged).
TEST_F(Rectool, ThumbnailIsTheRepresentativePictureScaledDown) {
    fs::create_directories(dir_ / "late");
    const rec::Image blank(64, 40, 0xFF202020u);
    // Red on the left half and white on the right, so that the scaled picture can be checked at
    // two points.
    rec::Image content(64, 40, 0xFFFFFFFFu);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 32; ++x) content.row(y)[x] = 0xFFFF0000u;
    nlohmann::json frames = nlohmann::json::array();
    // A tenth of 30 frames is frame 3, which is blank. Key frames fall on 0, 5, 10, 15 and so on,
    // and 15 is the first with content.
    for (int n = 0; n < 30; ++n) {
        const std::string name = "late/f" + std::to_string(n) + ".png";
        write(dir_ / name, rec::encodePng(n < 15 ? blank : content));
        frames.push_back(name);
    }
    // The extra pair of braces makes sections an array holding one object; without it, sections
    // would be the object itself.
    std::ofstream(dir_ / "late.json") << nlohmann::json{
        {"sections", {{{"frames", frames}, {"keyFrameSpacing", 5}, {"cursorRecorded", false}}}}};
    ASSERT_EQ(run("pack " + path("late.json") + " -o " + path("late.rec")).status, 0);

    ASSERT_EQ(run("thumbnail " + path("late.rec") + " " + path("late.png") + " --size 32").status, 0);
    const rec::Image small = png("late.png");
    // 64 by 40 with its longest side brought to 32 is halved to 32 by 20, which puts the border
    // between red and white at x = 16, well away from both points checked.
    EXPECT_EQ(small.width, 32);
    EXPECT_EQ(small.height, 20);
    EXPECT_EQ(small.at(4, 10) & 0xFFFFFF, 0xFF0000u);  // frame 15's picture, not the blank tenth
    EXPECT_EQ(small.at(28, 10) & 0xFFFFFF, 0xFFFFFFu);
    ASSERT_EQ(run("thumbnail " + path("late.rec") + " " + path("late.png")).status, 0);
    EXPECT_EQ(png("late.png").width, 64);
}

}  // namespace
