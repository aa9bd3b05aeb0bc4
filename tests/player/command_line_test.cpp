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
    // An empty own stands for the plain player, which takes its file from the arguments; otherwise
    // own is the path to be played.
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
        // The arguments are joined with one space, so "playfromto(5," and "20)" give
        // "playfromto(5, 20)". With own set, even "--help" is passed on as text instead of being
        // answered.
        Invocation inv = parseInvocation(c.args, c.own);
        EXPECT_EQ(inv.action, c.action);
        EXPECT_EQ(inv.playerPath, c.path);
        EXPECT_EQ(inv.commandLine, c.commandLine);
    }
}

TEST(RecordingCheck, NamesWhatIsWrong) {
    EXPECT_TRUE(checkRecording("/nonexistent/file").has_value());
    // mkstemp replaces the X's in place, so this must be a writable array; afterwards it holds the
    // real path used below.
    char name[] = "/tmp/recplay-check-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    const char text[] = "#!/bin/sh\necho not a recording at all, just a script of some length\n";
    // sizeof counts the terminating zero as well, both in what is written and in what is expected
    // back.
    ASSERT_EQ(::write(fd, text, sizeof text), static_cast<ssize_t>(sizeof text));
    ::close(fd);
    auto problem = checkRecording(name);
    ASSERT_TRUE(problem.has_value());
    // The problem text must contain the path, so that the user can tell which file was refused.
    EXPECT_NE(problem->find(name), std::string::npos) << *problem;
    EXPECT_FALSE(carriesRecording(name));
    ::unlink(name);
}

}  // namespace

#include <QProcess>

#include "recording_fixture.h"

namespace {

// recplay as a user starts it: plain recplay given a player file, and its
// answers without one.
QProcess* runRecplay(const QStringList& args) {
    // The process is started without waiting for it, and the caller owns the returned object. A
    // start that fails shows up later as a false waitForFinished.
    auto* p = new QProcess;
    // Starting from the system environment keeps the user's own variables; the additions let Qt
    // and SDL run without a display or a sound device.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("RECPLAY_REPORT_FIRST_FRAME", "1");
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(RECPLAY_BINARY), args);
    return p;
}

TEST(Recplay, PlaysThePlayerFileItIsGivenAndEndsByItself) {
    rec::SectionOptions o;
    // Ten frames at a short interval with looping off make a run that reaches its end well before
    // the wait below gives up.
    o.frameInterval = 20;
    o.settings.loopPlay = 0;
    const auto file = rec::testing::singlePlayer(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 10), o));
    char name[] = "/tmp/recplay-run-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    ::close(fd);
    // Deleting a QProcess kills a process that still runs, so a timed-out wait leaves no player
    // behind.
    std::unique_ptr<QProcess> p(runRecplay({QString::fromUtf8(name)}));
    ASSERT_TRUE(p->waitForFinished(20000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(p->readAllStandardError().contains("first frame"));
    ::unlink(name);
}

TEST(Recplay, AnswersWithoutARecording) {
    std::unique_ptr<QProcess> version(runRecplay({"--version"}));
    ASSERT_TRUE(version->waitForFinished(10000));
    EXPECT_EQ(version->exitCode(), 0);
    EXPECT_TRUE(version->readAllStandardOutput().startsWith("recplay "));
    std::unique_ptr<QProcess> none(runRecplay({}));
    ASSERT_TRUE(none->waitForFinished(10000));
    // Starting without a file counts as an error: exit code 1 and the usage on standard error,
    // whereas the version goes to standard output with code 0.
    EXPECT_EQ(none->exitCode(), 1);
    EXPECT_TRUE(none->readAllStandardError().startsWith("usage: recplay FILE"));
}

}  // namespace
