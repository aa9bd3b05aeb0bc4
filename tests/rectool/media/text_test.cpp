// rectool text as other tools call it: the lines and the JSON it writes, its
// statuses, and a damaged section that leaves the others to be read.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "tests/screen_text/text_pictures.h"

namespace {

namespace fs = std::filesystem;

// The status is the tool's exit code, or -1 if it did not exit normally, as when a signal ended
// it.
struct ToolRun {
    int status;
    std::string out, err;
};

// Both input files are made once for the suite and the tests only read them. Each run() overwrites
// the captured stdout and stderr, so their contents are copied into the ToolRun before it returns.
class RectoolText : public ::testing::Test {
protected:
    // Section 0's first record is broken; section 1 is the scene of
    // text_pictures.h.
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("rectool-text-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // One scene serves for both sections, so the bytes overwritten below are all that sets
        // section 0 apart.
        const rec::SectionWriter scene = rec::testing::sectionOfPictures(rec::testing::officeScene());
        rec::testing::Blob bytes =
            rec::writePlayerFile({}, {{"one", &scene}, {"two", &scene}}, {.multiSection = true, .recordedShift = 0});
        const std::int64_t frameDataStart = rec::testing::opened(bytes)->section(0).frameDataStart;
        // The cursor image's size in record 0, far more than the section holds.
        const auto at = static_cast<std::size_t>(frameDataStart) + rec::kFrameRecordsOffset + 8;
        // The bytes FF FF FF 7F, low byte first, make 0x7FFFFFFF: the largest signed 32-bit value,
        // so the size is absurd but not negative.
        for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = i == 3 ? 0x7F : 0xFF;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the tool opens it.
        std::ofstream(path("two.rec"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(path("notes.txt")) << "not a recording\n";
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static std::string path(const std::string& name) { return (dir_ / name).string(); }
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The arguments go through the shell as written, so a case must quote what the shell would
    // split, as 'eng;rm' does below.
    static ToolRun run(const std::string& args) {
        const std::string out = path("stdout"), err = path("stderr");
        const int raw = std::system((std::string(RECTOOL) + " text " + args + " >" + out + " 2>" + err).c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }

    static inline fs::path dir_;
};

TEST_F(RectoolText, DamagedSectionIsOneLineAndTheOthersAreRead) {
    const ToolRun plain = run(path("two.rec"));
    // Damage in one section of several is not a failure: the status stays 0 and a single line on
    // stderr names the section.
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(std::count(plain.err.begin(), plain.err.end(), '\n'), 1) << plain.err;
    EXPECT_NE(plain.err.find("section 0"), std::string::npos) << plain.err;
    EXPECT_NE(plain.out.find("1  00:00.500-00:04.000  Format Cells\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("1  00:02.000-00:06.000  设置单元格格式\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("12:00"), std::string::npos) << plain.out;
    // Two readers, one a section: the same texts.
    const ToolRun parallel = run(path("two.rec") + " --jobs 2");
    EXPECT_EQ(parallel.status, 0);
    // Byte for byte the same, so the order of the lines must not depend on which reader finishes
    // first.
    EXPECT_EQ(parallel.out, plain.out);
}

TEST_F(RectoolText, JsonHasEachTextWithSecondsAndItsBox) {
    // Naming section 1 leaves the damaged one out of the request.
    ASSERT_EQ(run(path("two.rec") + " --section 1 --json -o " + path("texts.json")).status, 0);
    const auto json = nlohmann::json::parse(slurp(path("texts.json")));
    const auto& texts = json.at("texts");
    ASSERT_EQ(texts.size(), 5u) << json.dump();
    bool found = false;
    for (const auto& t : texts) {
        EXPECT_EQ(t.at("section"), 1);
        EXPECT_LT(t.at("start").get<double>(), t.at("end").get<double>());
        ASSERT_EQ(t.at("box").size(), 4u);
        // Every text is checked for its section, the order of its times and the shape of its box;
        // exact values are checked for this one alone, the same 0.5 to 4 seconds as in the plain
        // output.
        if (t.at("text") != "Format Cells") continue;
        found = true;
        EXPECT_DOUBLE_EQ(t.at("start").get<double>(), 0.5);
        EXPECT_DOUBLE_EQ(t.at("end").get<double>(), 4.0);
        // Recognition may place a box a few pixels off, hence the tolerances.
        EXPECT_NEAR(t.at("box")[0].get<int>(), 20, 3);
        EXPECT_NEAR(t.at("box")[1].get<int>(), 20, 5);
    }
    EXPECT_TRUE(found) << json.dump();
}

// Status 1 stands for a request that cannot be met as given, 2 for a file that cannot be read.
// Section 0 asked for by itself gives 2, though beside a good section it gave 0.
TEST_F(RectoolText, Statuses) {
    struct Case {
        std::string args;
        int status;
        std::string said;
        long lines;  // a usage error adds where the usage is
    };
    // A language that is well formed but not installed gets one line naming the package, with the
    // underscore of xx_yy turned into a hyphen. A malformed one is a usage error, with its second
    // line.
    const Case cases[] = {
        {path("two.rec") + " --lang eng+xx_yy", 1, "tesseract-ocr-xx-yy", 1},
        {path("two.rec") + " --section 0", 2, "section 0", 1},
        {path("two.rec") + " --section 2", 1, "--section 2", 2},
        {path("two.rec") + " --lang 'eng;rm'", 1, "--lang", 2},
        {path("notes.txt"), 2, "holds no recording", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.lines) << r.err;
        // A failed run leaves stdout empty, so a caller reading it cannot take part of a result
        // for the whole.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
