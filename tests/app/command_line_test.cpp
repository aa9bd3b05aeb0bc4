// What recplay does with its arguments, and the check that keeps files that are
// not recordings from ever being played.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

#include "app/command_line.h"
#include "app/recording_check.h"

// The program under test.
using namespace app;

namespace {

using Action = Invocation::Action;

// Runs parseInvocation over a table. `own` is the path of a program that carries its own
// recording, and an empty one means plain recplay.
TEST(CommandLine, PlainPlayerAndSelfPlayingProgram) {
    struct Case {
        std::vector<std::string> args;
        std::string own;
        Action action;
        std::string path, commandLine;
        // Among these rows it decides only the one with neither arguments nor an own recording:
        // Usage with a terminal, Open without. A named file or an own recording is played either
        // way.
        bool terminal = true;  // started from a terminal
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
        // Without a file: the usage line on a terminal, else the open dialog.
        {{}, "", Action::Open, "", "", false},
        {{"--open"}, "", Action::Open, "", ""},
        {{"--open", "playfromto(5,20)"}, "", Action::Open, "", "playfromto(5,20)"},
        {{"demo.exe"}, "", Action::Play, "demo.exe", "", false},
        {{}, "/bin/demo", Action::Play, "/bin/demo", "", false},
        {{"--open"}, "/bin/demo", Action::Play, "/bin/demo", "--open"},
    };
    for (const Case& c : cases) {
        // Arguments that make up the option text are joined with one space, so "playfromto(5," and
        // "20)" become "playfromto(5, 20)".
        Invocation inv = parseInvocation(c.args, c.own, c.terminal);
        EXPECT_EQ(inv.action, c.action);
        EXPECT_EQ(inv.playerPath, c.path);
        EXPECT_EQ(inv.commandLine, c.commandLine);
    }
}

// The pace options are taken out wherever they stand, and what remains is read as file and option
// text. This holds for a program with its own recording too, although --help and --open become
// plain option text there.
TEST(CommandLine, WatchingAtOnesOwnPaceBeforeOrAfterTheFile) {
    struct Case {
        std::vector<std::string> args;
        std::string own;
        Action action;
        std::string path, commandLine;
        double rate;
        std::int64_t idleMs;
        bool pauseAtMarks;
    };
    // The idle limit is given in seconds and kept in milliseconds: 2 becomes 2000 and 0.5 becomes
    // 500. Without the options the rate is 1 and the limit 0. A speed may carry an x, so "2x" is
    // 2.
    const Case cases[] = {
        {{"--speed", "1.5", "demo.exe"}, "", Action::Play, "demo.exe", "", 1.5, 0, false},
        {{"demo.exe", "playfromto(5,20)", "--idle-limit", "2", "--pause-at-marks"},
         "",
         Action::Play,
         "demo.exe",
         "playfromto(5,20)",
         1,
         2000,
         true},
        {{"--speed", "2x", "playfromto(1,9)"}, "/bin/demo", Action::Play, "/bin/demo", "playfromto(1,9)", 2, 0, false},
        {{"--open", "--idle-limit", "0.5"}, "", Action::Open, "", "", 1, 500, false},
    };
    for (const Case& c : cases) {
        const Invocation inv = parseInvocation(c.args, c.own, true);
        EXPECT_EQ(inv.action, c.action);
        EXPECT_EQ(inv.playerPath, c.path);
        EXPECT_EQ(inv.commandLine, c.commandLine);
        EXPECT_EQ(inv.rate, c.rate);
        EXPECT_EQ(inv.idleLimitMs, c.idleMs);
        EXPECT_EQ(inv.pauseAtMarks, c.pauseAtMarks);
    }
    // Zero, a word, a missing value, a negative limit and a speed of 5 are each refused as
    // BadValue instead of being replaced by a default.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--speed", "0", "demo.exe"},
                                                                                     {"--speed", "abc", "demo.exe"},
                                                                                     {"demo.exe", "--speed"},
                                                                                     {"--idle-limit", "-1", "demo.exe"},
                                                                                     {"--speed", "5", "demo.exe"}}) {
        const Invocation inv = parseInvocation(bad, "", true);
        EXPECT_EQ(inv.action, Action::BadValue) << bad[0] << " " << bad[1];
        // The problem has to name the option at fault. That is the first argument, except in the
        // row that starts with the file, where it is --speed.
        EXPECT_NE(inv.problem.find(bad[0] == "demo.exe" ? "--speed" : bad[0]), std::string::npos) << inv.problem;
    }
}

TEST(RecordingCheck, NamesWhatIsWrong) {
    EXPECT_FALSE(checkRecording("/nonexistent/file"));
    char name[] = "/tmp/recplay-check-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    const char text[] = "#!/bin/sh\necho not a recording at all, just a script of some length\n";
    // sizeof counts the terminating null too, so the file ends with a zero byte; the check must
    // refuse it all the same.
    ASSERT_EQ(::write(fd, text, sizeof text), static_cast<ssize_t>(sizeof text));
    ::close(fd);
    auto checked = checkRecording(name);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().find(name), std::string::npos) << checked.error();
    // With nothing of a recording in it, the file counts as Plain and not as Damaged.
    EXPECT_EQ(inspectOwnFile(name).kind, OwnFile::Kind::Plain);
    ::unlink(name);
}

TEST(CommandLine, ShellCommandQuotesWhatTheShellWouldRead) {
    EXPECT_EQ(shellCommand({"xvfb-run", "-a", "/usr/bin/recplay", "demo.exe"}),
              "xvfb-run -a /usr/bin/recplay demo.exe");
    EXPECT_EQ(shellCommand({"./demo", "playfromto(5,20)"}), "./demo 'playfromto(5,20)'");
    // A space calls for quotes, and an empty word must become '' or the shell would drop it. A
    // single quote cannot stand inside single quotes, so it is written by closing them, adding \'
    // and opening them again.
    EXPECT_EQ(shellCommand({"my file", "it's", ""}), "'my file' 'it'\\''s' ''");
}

}  // namespace

#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/own_texts.h"
#include "format/writer/wav_header.h"
#include "tests/app/window_fixture.h"

namespace {

using app_testing::TempFile;

// recplay as a user starts it: plain recplay given a player file, and its
// answers without one; in English unless `extra` names a language. Its
// standard input is `terminal` (a terminal's descriptor), else not a terminal.
// Tests that read its message boxes or answer its open dialog run the same
// program built with the tests' hooks (RECPLAY_UNDER_TEST).
QProcess* runRecplay(const QStringList& args, const QProcessEnvironment& extra = {},
                     const QString& program = QStringLiteral(RECPLAY_BINARY), int terminal = -1) {
    // The process is returned already started and belongs to the caller; the tests hold it in a
    // unique_ptr and wait for its end themselves.
    auto* p = new QProcess;
    // The modifier runs in the child just before the program is executed, so only the child's
    // standard input becomes the terminal. Without it QProcess supplies a pipe, which is not a
    // terminal.
    if (terminal >= 0) p->setChildProcessModifier([terminal] { ::dup2(terminal, STDIN_FILENO); });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("RECPLAY_REPORT_FIRST_FRAME", "1");
    env.insert("LANG", "C.UTF-8");
    // LC_ALL, LC_MESSAGES and LANGUAGE could override the LANG set above, and test hooks left in
    // the caller's environment would change how the program answers. A test that wants one of them
    // passes it in `extra`.
    for (const char* name :
         {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "RECPLAY_TEST_OPEN_DIALOG", "RECPLAY_TEST_MESSAGE_BOXES"})
        env.remove(name);
    // Applied last, so `extra` wins over the settings above. An empty value removes the variable
    // instead of setting it to nothing, which is how a test gets rid of QT_QPA_PLATFORM.
    for (const QString& key : extra.keys()) {
        if (extra.value(key).isEmpty()) env.remove(key);
        else env.insert(key, extra.value(key));
    }
    p->setProcessEnvironment(env);
    p->start(program, args);
    return p;
}

// The whole file as bytes, or an empty vector when it cannot be opened.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// recplay with a recording appended, as `rectool bundle` makes it.
std::vector<std::uint8_t> bundled(const rec::SectionWriter& section, const char* player = RECPLAY_BINARY) {
    std::vector<std::uint8_t> program = readAll(player);
    // The section is appended directly after the program, so finish() is given the program's
    // length, the offset at which the section will start in the joined file.
    const std::vector<std::uint8_t> tail = section.finish(static_cast<std::int32_t>(program.size()));
    program.insert(program.end(), tail.begin(), tail.end());
    return program;
}

// Damages one field and leaves the rest as it was, so the file is still recognised as a recording
// but its list cannot fit. It works on a copy, so the caller's good file stays usable. The file
// must hold at least 228 bytes.
std::vector<std::uint8_t> withKeyFrameListLength(std::vector<std::uint8_t> file, std::int32_t length) {
    std::memcpy(file.data() + file.size() - 228, &length, 4);  // L1, before the play settings
    return file;
}

TEST(Recplay, PlaysThePlayerFileItIsGivenAndEndsByItself) {
    rec::SectionOptions o;
    o.frameInterval = 20;
    // Without looping the player ends after its last frame; with it the wait below would run out.
    o.settings.loopPlay = 0;
    const auto file =
        rec::testing::singlePlayer(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 10), o));
    char name[] = "/tmp/recplay-run-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    ::close(fd);
    std::unique_ptr<QProcess> p(runRecplay({QString::fromUtf8(name)}));
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    // An exit code of 0 alone would not show that anything was played, so the line about the first
    // frame is required too.
    EXPECT_TRUE(p->readAllStandardError().contains("first frame"));
    ::unlink(name);
}

TEST(Recplay, AnswersWithoutARecording) {
    std::unique_ptr<QProcess> version(runRecplay({"--version"}));
    ASSERT_TRUE(version->waitForFinished(10000));
    EXPECT_EQ(version->exitCode(), 0);
    EXPECT_TRUE(version->readAllStandardOutput().startsWith("recplay "));
    // Typed in a terminal without a file: the usage line, which names --open.
    int master = -1, terminal = -1;
    // A pseudo-terminal stands in for the user's. Both ends stay open until the program has ended,
    // because closing the master would hang up the terminal the child is reading its input from.
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    std::unique_ptr<QProcess> none(runRecplay({}, {}, QStringLiteral(RECPLAY_BINARY), terminal));
    ASSERT_TRUE(none->waitForFinished(10000));
    ::close(terminal);
    ::close(master);
    EXPECT_EQ(none->exitCode(), 1);
    const QString usage = QString::fromUtf8(none->readAllStandardError());
    EXPECT_TRUE(usage.startsWith("usage: recplay FILE")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("recplay --open")) << usage.toStdString();
}

// Without a file and without a terminal (from the desktop's menu), or with
// --open, recplay asks for the file; cancelling ends it quietly.
TEST(Recplay, AsksForTheFileWithoutOneOrWithOpen) {
    rec::SectionOptions o;
    o.frameInterval = 20;
    o.settings.loopPlay = 0;
    const TempFile recording(
        rec::testing::singlePlayer(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 10), o)));
    // Eighty '#' characters: a file that can be read but holds no recording.
    const TempFile script(std::vector<std::uint8_t>(80, '#'));
    // The line the test hook writes in place of a dialog: the title, then the file filters.
    const QString dialog =
        QStringLiteral("open dialog: Open a player file | Player files (*.exe *.EXE);;All files (*)\n");
    struct Case {
        QStringList args;
        std::string answer;
        int status;
        // Left empty, it means that the program must stay silent: the loop below then checks that
        // no other kind of line appears.
        QString said;  // on standard error besides the dialog's line
    };
    // The answer is either "cancel" or the path the user would pick. Cancelling is no failure and
    // ends with 0, while picking a file that holds no recording ends with 2 and a message box
    // giving the reason.
    const Case cases[] = {
        {{}, "cancel", 0, {}},
        {{"--open"}, "cancel", 0, {}},
        {{}, recording.path, 0, QStringLiteral("first frame")},
        {{"--open", "playfromto(2,4)"}, recording.path, 0, QStringLiteral("first frame")},
        {{"--open"},
         script.path,
         2,
         QStringLiteral("message box: ") + own_texts::cannotPlay(script.path, checkRecording(script.path).failure())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " answered " + c.answer);
        QProcessEnvironment env;
        env.insert("RECPLAY_TEST_OPEN_DIALOG", QString::fromStdString(c.answer));
        env.insert("RECPLAY_TEST_MESSAGE_BOXES", "stderr");
        std::unique_ptr<QProcess> p(runRecplay(c.args, env, QStringLiteral(RECPLAY_UNDER_TEST)));
        ASSERT_TRUE(p->waitForFinished(20000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), c.status);
        const QString err = QString::fromUtf8(p->readAllStandardError());
        // Exactly one dialog is expected, so a refused file does not make the program ask again.
        EXPECT_EQ(err.count(dialog), 1) << err.toStdString();
        if (c.said.isEmpty()) {
            for (const char* other : {"recplay:", "message box:", "first frame", "usage:"})
                EXPECT_FALSE(err.contains(other)) << err.toStdString();
        } else {
            EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
        }
    }
}

// Our own texts in the desktop's language, the library's line inside them in
// English; LC_ALL before LC_MESSAGES before LANG.
TEST(Recplay, OwnTextsFollowTheDesktopsLanguage) {
    const TempFile script(std::vector<std::uint8_t>(80, '#'));
    const auto good =
        bundled(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 4), {}), RECPLAY_UNDER_TEST);
    // A bundle that still runs as a program but whose recording cannot be read, for the last row
    // below.
    const TempFile damaged(withKeyFrameListLength(good, 0x7FFFFFF0));
    const QString file = QString::fromStdString(script.path);
    // Builds the expected line from our own sentence, which is translated, and the library's
    // problem text, which stays the same in each language.
    auto box = [](const char* ours, const std::string& problem) {
        return "message box: " + QString::fromUtf8(ours) + QString::fromStdString(problem) + "\n";
    };
    const QString english = "message box: " + file + " holds no recording.\n";
    const QString chinese = "message box: " + file + QString::fromUtf8(" 中没有录像。\n");
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        QStringList args;
        QString said;
        // The last row starts the damaged bundle itself instead of recplay, as its message comes
        // only from a program with its own recording.
        std::string program = RECPLAY_UNDER_TEST;
    };
    // The first two rows show LANG alone, the third LC_MESSAGES overruling it, and the next two
    // LC_ALL overruling LANG in both directions. The rest check the dialog's texts and the message
    // about a damaged bundle.
    const Case cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, {file}, chinese},
        {{{"LANG", "C"}}, {file}, english},
        {{{"LANG", "C"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, {file}, chinese},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "C"}}, {file}, english},
        {{{"LANG", "C"}, {"LC_ALL", "zh_CN.UTF-8"}}, {file}, chinese},
        {{{"LANG", "zh_CN.UTF-8"}, {"RECPLAY_TEST_OPEN_DIALOG", "cancel"}},
         {"--open"},
         QStringLiteral("open dialog: 打开播放文件 | 播放文件 (*.exe *.EXE);;所有文件 (*)\n")},
        {{{"LANG", "zh_CN.UTF-8"}},
         {},
         box("本程序自带的录像已损坏，无法播放：\n", inspectOwnFile(damaged.path).problem),
         damaged.path},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env;
        std::string trace = c.program + " ";
        for (const auto& [name, value] : c.env) {
            // Passed on as `extra`, so these values replace the LANG that runRecplay sets and
            // bring back the variables it removes.
            env.insert(name, value);
            trace += std::string(name) + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        env.insert("RECPLAY_TEST_MESSAGE_BOXES", "stderr");
        std::unique_ptr<QProcess> p(runRecplay(c.args, env, QString::fromStdString(c.program)));
        ASSERT_TRUE(p->waitForFinished(10000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
    }
}

// The program's own file: plain recplay carries nothing; a bundle carries a
// recording, readable or not.
TEST(OwnFile, TellsPlainRecplayFromAGoodAndADamagedBundle) {
    EXPECT_EQ(inspectOwnFile(RECPLAY_BINARY).kind, OwnFile::Kind::Plain);
    const auto good = bundled(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 4), {}));
    // The temporary TempFile lives until the end of the full expression, so it still exists while
    // inspectOwnFile reads its path.
    EXPECT_EQ(inspectOwnFile(TempFile(good).path).kind, OwnFile::Kind::Recording);
    const OwnFile damaged = inspectOwnFile(TempFile(withKeyFrameListLength(good, 0x7FFFFFF0)).path);
    EXPECT_EQ(damaged.kind, OwnFile::Kind::Damaged);
    EXPECT_NE(damaged.problem.find("key-frame list"), std::string::npos) << damaged.problem;
    // Even a few bytes after the program were meant to be played.
    std::vector<std::uint8_t> stub = readAll(RECPLAY_BINARY);
    // Three bytes are too few for a recording, yet the result must be Damaged and not Plain, or a
    // bundle cut short would behave like recplay without a file.
    stub.insert(stub.end(), {'r', 'e', 'c'});
    EXPECT_EQ(inspectOwnFile(TempFile(stub).path).kind, OwnFile::Kind::Damaged);
}

// A player file whose tail and stream header are a recording's is one, however
// damaged: refused with what is wrong, never as holding no recording.
TEST(RecordingCheck, ADamagedSingleSectionIsRefusedWithItsReason) {
    // Here the damaged file is a player file and not a bundle with recplay. The length of 99999999
    // has to come back in the message, which also names the path and the section.
    const TempFile damaged(
        withKeyFrameListLength(rec::testing::singlePlayer(32, 24, 3, rec::testing::windowedOptions()), 99999999));
    const auto checked = checkRecording(damaged.path);
    ASSERT_FALSE(checked);
    EXPECT_EQ(own_texts::cannotPlay(damaged.path, checked.failure()).toStdString(),
              "This file is not a recording that can be played:\n" + damaged.path +
                  ": section 0: key-frame list of 99999999 bytes does not fit the section");
}

TEST(Recplay, ASelfPlayingProgramWithADamagedRecordingSaysSo) {
    const auto good =
        bundled(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 4), {}), RECPLAY_UNDER_TEST);
    const TempFile program(withKeyFrameListLength(good, 0x7FFFFFF0));
    QProcessEnvironment boxes;
    boxes.insert("RECPLAY_TEST_MESSAGE_BOXES", "stderr");
    // Run with and without option text, as neither may keep the program from reporting its damaged
    // recording.
    for (const QStringList& args : {QStringList{}, QStringList{"playfromto(1,2)"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        std::unique_ptr<QProcess> p(runRecplay(args, boxes, QString::fromStdString(program.path)));
        ASSERT_TRUE(p->waitForFinished(10000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        // The same status as for a picked file that holds no recording.
        EXPECT_EQ(p->exitCode(), 2);
        const QString err = QString::fromUtf8(p->readAllStandardError());
        EXPECT_TRUE(err.startsWith("recplay: this program's own recording is damaged")) << err.toStdString();
        // The dot does not match a line break, so the pattern requires the box to start on a line
        // of its own and the library's reason to stand on the line directly after our sentence.
        EXPECT_TRUE(
            err.contains(QRegularExpression("\\nmessage box: This program's own recording is damaged[^\\n]*"
                                            "\\n.*key-frame list")))
            << err.toStdString();
    }
}

// Without a display the hint is the whole command, ready to paste.
TEST(Recplay, WithoutADisplayPrintsTheCommandToRunUnderXvfb) {
    QProcessEnvironment noDisplay;
    // Empty values make runRecplay remove these variables, among them the offscreen platform it
    // sets itself, so Qt has no display to use.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) noDisplay.insert(name, "");
    std::unique_ptr<QProcess> p(runRecplay({"/tmp/my recording.exe", "playfromto(5,20)"}, noDisplay));
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_EQ(p->exitCode(), 1);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    // The path contains a space and the option parentheses, so both must come out quoted; the
    // program's own path fills %1.
    EXPECT_TRUE(
        err.endsWith(QStringLiteral("xvfb-run -a %1 '/tmp/my recording.exe' 'playfromto(5,20)'\n").arg(RECPLAY_BINARY)))
        << err.toStdString();
}

// The examples of --help and of the README's "Playing" section run as typed.
TEST(Recplay, ExamplesParseInTheShell) {
    std::unique_ptr<QProcess> help(runRecplay({"--help"}));
    ASSERT_TRUE(help->waitForFinished(10000));
    QStringList examples;
    // Example lines in the help are told by their two-space indent followed by the command.
    for (const QString& line : QString::fromUtf8(help->readAllStandardOutput()).split('\n'))
        if (line.startsWith("  recplay ") || line.startsWith("  ./")) examples << line.trimmed();
    EXPECT_GE(examples.size(), 2);
    std::ifstream readme(RECPLAY_README);
    std::string line;
    // `playing` is true between the "## Playing" heading and the next second-level one, and
    // `block` inside a fenced block there. A "###" heading leaves both alone, since its third
    // character is not a space.
    bool playing = false, block = false;
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0) playing = line == "## Playing";
        else if (playing && line.rfind("```", 0) == 0) block = !block;
        else if (playing && block) examples << QString::fromStdString(line);
    }
    // Counts the examples of the help and the README together, so that a changed layout that
    // yields too few of them fails here instead of passing with little to check.
    EXPECT_GE(examples.size(), 4);
    for (const QString& example : examples) {
        QProcess bash;
        // With -n bash only parses the command and runs nothing, so the files named in the
        // examples need not exist.
        bash.start("bash", {"-n", "-c", example});
        ASSERT_TRUE(bash.waitForFinished(10000));
        EXPECT_EQ(bash.exitCode(), 0) << example.toStdString() << ": " << bash.readAllStandardError().toStdString();
    }
    // Unquoted parentheses are a syntax error in the shell, so at least one example has to show
    // the option in quotes.
    EXPECT_TRUE(examples.join('\n').contains("'playfromto(5,20)'"));
}

}  // namespace
