// SIGTERM, SIGINT and SIGHUP close the player as its exit command does (the
// track's private folder removed) and end it by the signal: while it plays,
// and from wherever a message box of ours waits for a user (the box ends as if
// dismissed). A second signal ends it at once, the folder removed all the
// same. The boxes are real ones (offscreen); the program under test only
// announces them on standard error and acts as a user would.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "format/frame_reader.h"
#include "format/writer/wav_header.h"
#include "tests/app/window_fixture.h"
#include "tests/support/test_recordings.h"

// The windows under test.
using namespace app;
using namespace control;

extern char** environ;

namespace {

using rec::testing::Blob;
using Clock = std::chrono::steady_clock;

// A second of silence as the section's track, coded as `audioCoding` says.
rec::SectionOptions withSound(std::int32_t interval, std::int32_t audioCoding = 1) {
    rec::SectionOptions o = rec::testing::windowedOptions(interval);
    o.settings.loopPlay = 1;
    o.settings.audioCoding = audioCoding;
    o.wav = rec::pcmWavHeader(8000, 1, 16, 2 * 8000);
    o.wav.resize(o.wav.size() + 2 * 8000);
    return o;
}

Blob player(int frames, const rec::SectionOptions& o) {
    return rec::testing::singlePlayer(rec::testing::writeSection(rec::testing::makeRecording(32, 24, frames), o));
}

// A zlib-coded track whose stream does not inflate: the opening's box.
Blob soundThatDoesNotUnpack() {
    Blob file = player(10, withSound(100, 2));
    const auto recording = rec::testing::opened(file);
    const rec::Section& s = recording->section(0);
    for (std::int64_t at = s.audioStart + 10; at < s.audioStart + 16; ++at) file[static_cast<std::size_t>(at)] ^= 0xFF;
    return file;
}

// Frame 2's picture does not decode: a frame step's box.
Blob pictureThatDoesNotDecode() {
    Blob file = player(10, withSound(100));
    const auto recording = rec::testing::opened(file);
    rec::FrameReader reader(recording->bytes(), recording->section(0));
    reader.seekToFirstRecord();
    rec::FrameRecord record;
    for (int k = 0; k <= 2; ++k) record = reader.readRecord(k);
    const rec::Bytes payload = record.blocks.at(0).payload;
    const std::size_t at = static_cast<std::size_t>(payload.data() - recording->bytes().data());
    for (std::size_t i = 4; i < 12 && i < payload.size(); ++i) file[at + i] ^= 0xFF;
    return file;
}

struct Ended {
    std::string err;  // standard error up to the end
    int status = 0;
    double msToEnd = -1;                           // from the signal to the end; -1: it did not end
    int trackFoldersBefore = 0, trackFolders = 0;  // when the signal came, at the end
};

struct Signalling {
    std::string program = RECPLAY_UNDER_TEST;
    std::map<std::string, std::string> env;
    std::string awaited;      // a line on standard error after which the signals come
    std::vector<int> toSend;  // the signals, the second after a moment
};

// Plays `file` as `how` says, waits for its line, sends the signals and waits
// for the end.
Ended playAndSignal(const Blob& file, const Signalling& how) {
    Ended run;
    const rec::testing::TempFile recording(file);
    // The per-user folder is not a folder: the track goes to a private one
    // that only a clean end (or the second signal's) removes.
    char dir[] = "/tmp/recplay-signal-box-XXXXXX";
    EXPECT_NE(::mkdtemp(dir), nullptr);
    const std::string blocker = std::string(dir) + "/recplay-" + std::to_string(::getuid());
    std::ofstream(blocker).put('x');

    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    vars.insert(vars.end(), {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy", "RECPLAY_TEST_SHOW_BOXES=1",
                             std::string("TMPDIR=") + dir});
    for (const auto& [name, value] : how.env) vars.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::string binary = how.program, path = recording.path();
    char* argv[] = {binary.data(), path.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);

    auto trackFolders = [&dir, &blocker] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            n += e.is_directory() && e.path().string().rfind(blocker + "-", 0) == 0;
        return n;
    };
    auto readFor = [&](int ms) {
        pollfd pfd{err[0], POLLIN, 0};
        if (::poll(&pfd, 1, ms) != 1) return false;
        char buffer[512];
        const ssize_t n = ::read(err[0], buffer, sizeof buffer);
        if (n <= 0) return false;
        run.err.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    const auto start = Clock::now();
    while (run.err.find(how.awaited) == std::string::npos && Clock::now() - start < std::chrono::seconds(20))
        readFor(100);
    const bool seen = run.err.find(how.awaited) != std::string::npos;
    EXPECT_TRUE(seen) << run.err;

    int status = 0;
    pid_t done = 0;
    if (seen) {
        // A box stays open: nobody answers it.
        ::usleep(200000);
        run.trackFoldersBefore = trackFolders();
        const auto signalled = Clock::now();
        for (std::size_t i = 0; i < how.toSend.size(); ++i) {
            if (i > 0) ::usleep(20000);
            ::kill(pid, how.toSend[i]);
        }
        while (done == 0 && Clock::now() - signalled < std::chrono::seconds(5)) {
            readFor(10);
            done = ::waitpid(pid, &status, WNOHANG);
        }
        if (done != 0) run.msToEnd = std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
    }
    if (done == 0) {  // no player outlives a failed check
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    while (readFor(0)) {
    }
    ::close(err[0]);
    run.status = status;
    run.trackFolders = trackFolders();
    std::filesystem::remove_all(dir);
    return run;
}

struct BoxCase {
    const char* where;
    Blob file;
    std::map<std::string, std::string> env;
    std::string box;
};

std::vector<BoxCase> everyKindOfBox() {
    return {
        {"the section's opening", soundThatDoesNotUnpack(), {}, "解压缩2失败"},
        {"a frame step's payload", pictureThatDoesNotDecode(), {}, "高度无损解压缩出错"},
        {"closing's own timer messages",
         player(3, withSound(1000001)),
         {{"RECPLAY_TEST_DISMISS", "设置定时器1失败"},
          {"RECPLAY_TEST_ACTION", "close"},
          {"RECPLAY_TEST_AFTER_MS", "600"}},
         "error1"},
        {"the control window's go-to-frame",
         player(10, withSound(100)),
         {{"RECPLAY_TEST_ACTION", "goto:abc"}, {"RECPLAY_TEST_AFTER_MS", "400"}},
         "输入的数据有误"},
    };
}

TEST(ClosingSignals, CloseThePlayingPlayerCleanlyAndEndItByThatSignal) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The shipped program: playing, with the sound device open, the first
        // frame on the screen.
        const Ended run =
            playAndSignal(player(10, withSound(100)),
                          {RECPLAY_BINARY, {{"RECPLAY_REPORT_FIRST_FRAME", "1"}}, "first frame", {signal}});
        ASSERT_GE(run.msToEnd, 0) << "the player did not end: " << run.err;
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal) << "status " << run.status;
        EXPECT_EQ(run.trackFoldersBefore, 1) << "the track's private folder";
        EXPECT_EQ(run.trackFolders, 0) << "the track's folder was left behind";
    }
}

TEST(ClosingSignals, EndThePlayerFromEveryKindOfMessageBox) {
    for (const BoxCase& c : everyKindOfBox()) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(c.where) + ", " + strsignal(signal));
            const Ended run =
                playAndSignal(c.file, {RECPLAY_UNDER_TEST, c.env, "message box shown: " + c.box, {signal}});
            ASSERT_GE(run.msToEnd, 0) << "still running 5 s after the signal: " << run.err;
            EXPECT_LT(run.msToEnd, 3000) << run.err;
            EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal) << run.err;
            EXPECT_EQ(run.trackFoldersBefore, 1) << run.err;
            EXPECT_EQ(run.trackFolders, 0) << "closed as the exit command does: " << run.err;
            std::printf("  %s, %s: ended %.0f ms after the signal\n", c.where, strsignal(signal), run.msToEnd);
        }
    }
}

TEST(ClosingSignals, ASecondSignalEndsThePlayerAtOnce) {
    const BoxCase c = everyKindOfBox().front();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const Ended run =
            playAndSignal(c.file, {RECPLAY_UNDER_TEST, c.env, "message box shown: " + c.box, {signal, signal}});
        ASSERT_GE(run.msToEnd, 0) << run.err;
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal) << run.err;
        EXPECT_EQ(run.trackFolders, 0) << run.err;
    }
}

}  // namespace
