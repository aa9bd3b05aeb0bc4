// What recplay does with its arguments, and the check that keeps files that are
// not recordings from ever being played.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "app/command_line.h"
#include "app/recording_check.h"

namespace {

using Action = Invocation::Action;

TEST(CommandLine, PlainPlayerAndSelfPlayingProgram) {
    struct Case {
        std::vector<std::string> args;
        std::string own;
        Action action;
        std::string path, commandLine;
    };
    const Case cases[] = {
        {{}, "", Action::Usage, "", ""},
        {{"--help"}, "", Action::Help, "", ""},
        {{"--version"}, "", Action::Version, "", ""},
        {{"--bogus"}, "", Action::Usage, "", ""},
        {{"demo.exe"}, "", Action::Play, "demo.exe", ""},
        {{"demo.exe", "playfromto(5,20)"}, "", Action::Play, "demo.exe", "playfromto(5,20)"},
        // A program with its own recording takes every argument as its option text.
        {{"playfromto(5,", "20)"}, "/bin/demo", Action::Play, "/bin/demo", "playfromto(5, 20)"},
        {{"--help"}, "/bin/demo", Action::Play, "/bin/demo", "--help"},
    };
    for (const Case& c : cases) {
        Invocation inv = parseInvocation(c.args, c.own);
        EXPECT_EQ(inv.action, c.action);
        EXPECT_EQ(inv.playerPath, c.path);
        EXPECT_EQ(inv.commandLine, c.commandLine);
    }
}

TEST(RecordingCheck, NamesWhatIsWrong) {
    EXPECT_TRUE(checkRecording("/nonexistent/file").has_value());
    char name[] = "/tmp/recplay-check-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    const char text[] = "#!/bin/sh\necho not a recording at all, just a script of some length\n";
    ASSERT_EQ(::write(fd, text, sizeof text), static_cast<ssize_t>(sizeof text));
    ::close(fd);
    auto problem = checkRecording(name);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(name), std::string::npos) << *problem;
    EXPECT_FALSE(carriesRecording(name));
    ::unlink(name);
}

}  // namespace
