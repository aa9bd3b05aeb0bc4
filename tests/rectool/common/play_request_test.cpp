// The one check of what a command asks of a recording: every command that
// takes --section, --range, --speed or --idle-limit reads and checks them here.
#include "tools/rectool/common/play_request.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/test_recordings.h"

namespace {

using rectool::WithoutSection;

// Splits at white space and knows no quoting, so no argument in these tests can hold a space; an
// empty line gives no words.
rectool::Argv words(const std::string& line) {
    rectool::Argv out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Puts the positional FILE in front of the options under test, so a line holds options only and an
// empty one shows the defaults. Bad values leave as a UsageError, which both tests catch.
rectool::PlayRequest read(const std::string& line) {
    return rectool::readPlayRequest(
        rectool::Args(words("FILE " + line), {"--section", "--range", "--speed", "--idle-limit"}, {}));
}

TEST(RectoolPlayRequest, ValuesReadOrAreNamedInTheError) {
    const rectool::PlayRequest q = read("--section 2 --range 1:3 --speed 2x --idle-limit 1.5");
    EXPECT_EQ(q.file, "FILE");
    EXPECT_EQ(q.section, 2);
    EXPECT_EQ(q.range, std::make_pair(1, 3));
    // The rate may carry a trailing x: "2x" reads as 2.
    EXPECT_EQ(q.rate, 2);
    EXPECT_EQ(q.idleLimitMs, 1500);
    const rectool::PlayRequest none = read("");
    EXPECT_FALSE(none.section || none.range);
    EXPECT_EQ(none.rate, 1);
    // Zero stands for no limit. The option itself cannot give it, since its smallest value is 0.1
    // s.
    EXPECT_EQ(none.idleLimitMs, 0);

    // Each second text is a fragment looked for anywhere in the message, so wording around it may
    // change without breaking the test.
    const std::pair<const char*, const char*> bad[] = {
        {"--section x", "--section: \"x\" is not a number"},
        {"--range 3", "--range takes A:B"},
        {"--range a:2", "--range start: \"a\" is not a number"},
        {"--range 1:", "--range end"},
        {"--speed 5", "--speed takes a rate from 0.25 to 4"},
        {"--speed abc", "not 'abc'"},
        {"--idle-limit 0", "--idle-limit takes seconds from 0.1 to 3600"},
    };
    for (const auto& [line, says] : bad) {
        try {
            read(line);
            ADD_FAILURE() << line << " was read";
        } catch (const rectool::UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << line << ": " << e.what();
        }
    }
}

TEST(RectoolPlayRequest, SectionsAndRangesAreCheckedAgainstTheRecording) {
    // Sections of 3, 4 and 5 frames; a single section of 6.
    const rectool::OpenRecording three{rec::testing::opened(rec::testing::threeSectionPlayer(0))};
    const rectool::OpenRecording one{
        rec::testing::opened(rec::testing::singlePlayer(16, 12, 6, rec::testing::windowedOptions()))};
    // Holds the recording by reference, so both recordings have to outlive the table.
    struct Case {
        const rectool::OpenRecording& recording;
        std::string args;
        // Decides only when the arguments have no --section: Every takes all sections, First takes
        // section 0. A range alone therefore passes with First, or with Every when there is just
        // one section. Both ends of a range are frames that play: 0:5 fits six frames, while 1:4
        // is refused in section 1, whose four frames end at 3.
        WithoutSection without;
        std::vector<int> sections;  // chosen, or empty for a usage error
        std::string says = {};
    } cases[] = {
        {three, "", WithoutSection::Every, {0, 1, 2}},
        {three, "", WithoutSection::First, {0}},
        {three, "--section 2", WithoutSection::Every, {2}},
        {three, "--section 1 --range 1:3", WithoutSection::Every, {1}},
        {three, "--range 0:2", WithoutSection::First, {0}},
        {one, "--range 0:5", WithoutSection::Every, {0}},
        {three, "--section 3", WithoutSection::Every, {}, "--section 3: the recording has 3 sections, 0 to 2"},
        {three, "--section -1", WithoutSection::First, {}, "--section -1: the recording has 3 sections"},
        {one, "--section 1", WithoutSection::First, {}, "--section 1: the recording has one section, 0"},
        {three, "--range 0:1", WithoutSection::Every, {}, "--range needs --section in a player of 3 sections"},
        {three, "--section 1 --range 1:4", WithoutSection::Every, {}, "--range 1:4 is not inside 0:3"},
        {three, "--range 2:1", WithoutSection::First, {}, "--range 2:1 is not inside 0:2"},
        {one, "--range -1:2", WithoutSection::Every, {}, "--range -1:2 is not inside 0:5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        try {
            std::vector<int> chosen;
            for (const rec::Section& s : rectool::chosenSections(c.recording, read(c.args), c.without))
                chosen.push_back(s.index);
            // Also catches a missing error: sections that were chosen after all differ from the
            // empty list such a case expects.
            EXPECT_EQ(chosen, c.sections);
        } catch (const rectool::UsageError& e) {
            // An error in a case that expects sections fails here; its empty text would be found
            // in any message below.
            EXPECT_TRUE(c.sections.empty()) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
