// Every command's output is whole or absent: each command run with a file
// size limit (as a full disk fails a write part way: RLIMIT_FSIZE with
// SIGXFSZ ignored makes write() fail with EFBIG) says so in one line, status
// 2, and leaves its output folder as it was; a run killed part way leaves no
// half-written file under the name asked for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "format/png.h"
#include "format/writer/wav_header.h"
#include "tests/support/test_recordings.h"

namespace {

namespace fs = std::filesystem;
using Blob = std::vector<std::uint8_t>;

constexpr rlim_t kUnlimited = RLIM_INFINITY;

struct Outcome {
    int status;  // -1 when ended by a signal
    int signal;
    std::string err;
};

class WholeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("rectool-whole-files-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "in" / "frames");
        fs::create_directories(dir_ / "lessons");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static void write(const std::string& p, const Blob& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    // rectool with `args`, its files limited to `fileLimit` bytes; standard
    // error through a pipe, which the limit does not touch.
    pid_t start(const std::vector<std::string>& args, rlim_t fileLimit, int* errFd) const {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return -1;
        std::vector<std::string> words = {RECTOOL};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[1], STDERR_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            const int null = ::open("/dev/null", O_WRONLY);  // not freopen: it would flush the parent's output
            ::dup2(null, STDOUT_FILENO);
            std::signal(SIGXFSZ, SIG_IGN);  // kept across exec: write() fails with EFBIG instead
            const rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::execv(RECTOOL, argv.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        *errFd = pipeFds[0];
        return pid;
    }
    static Outcome finish(pid_t pid, int errFd) {
        std::string err;
        char buffer[4096];
        for (ssize_t n; (n = ::read(errFd, buffer, sizeof buffer)) > 0;) err.append(buffer, std::size_t(n));
        ::close(errFd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0, err};
    }
    Outcome run(const std::vector<std::string>& args, rlim_t fileLimit = kUnlimited) const {
        int errFd = -1;
        const pid_t pid = start(args, fileLimit, &errFd);
        return finish(pid, errFd);
    }

    // rectool's own lines; the libraries' may come too (fontconfig saying it
    // could not write its cache, held back by the same limit).
    static std::vector<std::string> rectoolLines(const std::string& err) {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("rectool: ", 0) == 0) lines.push_back(line);
        return lines;
    }

    // Every file under `folder`, by its path there, with its bytes.
    static std::map<std::string, std::string> contents(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            files[fs::relative(e.path(), folder).string()] =
                e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "(folder)";
        }
        return files;
    }

    fs::path dir_;
};

TEST_F(WholeFiles, EveryCommandFailingToWriteLeavesItsOutputAsItWas) {
    // The sound only where it is the output: playing a section keeps its
    // track in a memfd, which the limit also holds back (a full disk does not).
    rec::SectionOptions o = rec::testing::windowedOptions();
    write(path("in/lesson.rec"), rec::testing::singlePlayer(64, 48, 6, o));
    write(path("lessons/lesson.rec"), rec::testing::singlePlayer(64, 48, 6, o));
    o.wav = rec::pcmWavHeader(8000, 1, 16, 16000);
    o.wav.resize(o.wav.size() + 16000, 0x10);
    write(path("in/sound.rec"), rec::testing::singlePlayer(64, 48, 6, o));
    for (int n = 0; n < 3; ++n)
        write(path("in/frames/f" + std::to_string(n) + ".png"), rec::encodePng(rec::testing::screenFrame(32, 24, n)));
    std::ofstream(path("in/pack.json")) << R"({"sections": [{"frames": "frames", "cursorRecorded": false}]})";
    write(path("in/program"), Blob(4096, 0x90));

    const std::string rec = path("in/lesson.rec");
    struct Case {
        std::vector<std::string> args;  // OUT is put where "OUT" stands
        const char* extension;
    };
    const Case cases[] = {
        {{"frame", rec, "--frame", "2", "-o", "OUT"}, ".png"},
        {{"frames", rec, "-o", "OUT"}, ""},
        {{"audio", path("in/sound.rec"), "-o", "OUT"}, ".wav"},
        {{"pack", path("in/pack.json"), "-o", "OUT"}, ""},
        {{"bundle", rec, "--player", path("in/program"), "-o", "OUT"}, ""},
        {{"thumbnail", rec, "OUT"}, ".png"},
        {{"thumbs", rec, "-o", "OUT"}, ".png"},
        {{"text", rec, "--json", "--lang", "eng", "-o", "OUT"}, ".json"},
        {{"export", rec, "-o", "OUT"}, ".mp4"},
        {{"export", rec, "-o", "OUT"}, ".webm"},
        {{"export", rec, "-o", "OUT"}, ".gif"},
        {{"export", rec, "--no-text", "-o", "OUT"}, ".html"},
        {{"site", path("lessons"), "--no-text", "-o", "OUT"}, ""},
    };
    const auto with = [](std::vector<std::string> args, const std::string& out) {
        std::replace(args.begin(), args.end(), std::string("OUT"), out);
        return args;
    };
    for (const Case& c : cases) {
        const std::string name = c.args[0] + "-" + std::to_string(&c - cases);
        const std::string out = path("out/" + name + c.extension);
        const std::string what = c.args[0] + " " + c.extension;
        const Outcome made = run(with(c.args, out));
        if (made.status != 0 && made.err.find("scripts/web") != std::string::npos) {
            std::printf("skipped %s: %s", what.c_str(), made.err.c_str());  // the browser player is not built
            continue;
        }
        ASSERT_EQ(made.status, 0) << what << ": " << made.err;
        // Over an earlier output, then where there was none.
        for (const std::string& target : {out, path("out/new-" + name + c.extension)}) {
            const auto before = contents(dir_ / "out");
            const Outcome r = run(with(c.args, target), 10);
            EXPECT_EQ(r.status, 2) << what << ": " << r.err;
            const std::vector<std::string> said = rectoolLines(r.err);
            ASSERT_EQ(said.size(), 1u) << what << ": " << r.err;
            EXPECT_EQ(said[0].rfind("rectool: cannot write " + target, 0), 0u) << what << ": " << r.err;
            EXPECT_NE(said[0].find(": File too large"), std::string::npos) << what << ": " << r.err;
            EXPECT_TRUE(contents(dir_ / "out") == before) << what << ": the output folder changed";
        }
    }
}

// A recording that takes seconds to write out, so that a run is under way
// when it is killed.
class KilledRuns : public WholeFiles {
protected:
    void SetUp() override {
        WholeFiles::SetUp();
        rec::SectionWriter section(rec::testing::windowedOptions());
        const Blob icon = rec::encodeIcon(rec::testing::cursorPicture(0xFF000000u), rec::IconEncoding::Bmp32);
        for (int n = 0; n < 200; ++n)
            section.addFrame(rec::testing::screenFrame(640, 480, n), {n, n, n ? Blob() : icon});
        write(path("in/long.rec"), rec::testing::singlePlayer(section));
    }
    // Waits until `ready` holds of the output folder (the run is under way).
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& ready) const {
        for (int i = 0; i < 6000; ++i) {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir_ / "out")) names.push_back(e.path().filename().string());
            if (ready(names)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

// SIGTERM while frames are written: the frames before it, each whole, and
// nothing of the one being written; one line, status 2.
TEST_F(KilledRuns, FramesStoppedBySigtermLeaveOnlyWholeFrames) {
    const fs::path frames = dir_ / "out" / "frames";
    int errFd = -1;
    const pid_t pid = start({"frames", path("in/long.rec"), "-o", frames.string()}, kUnlimited, &errFd);
    ASSERT_TRUE(waitFor([&](const auto&) {
        std::error_code ec;
        return std::distance(fs::directory_iterator(frames, ec), {}) >= 3;
    }));
    ::kill(pid, SIGTERM);
    const Outcome r = finish(pid, errFd);
    EXPECT_EQ(r.status, 2) << r.signal << ": " << r.err;
    EXPECT_EQ(r.err, "rectool: interrupted; nothing written\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(frames)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (std::size_t n = 0; n < names.size(); ++n) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "frame-%06zu.png", n);
        ASSERT_EQ(names[n], expected);  // the frames before, and no temporary file
        std::ifstream in(frames / names[n], std::ios::binary);
        const Blob bytes{std::istreambuf_iterator<char>(in), {}};
        rec::Image picture;
        std::string error;
        EXPECT_TRUE(rec::decodePng(bytes, picture, error)) << names[n] << ": " << error;
        EXPECT_EQ(picture.width, 640);
    }
}

// SIGKILL can't be caught: it leaves the temporary file, never OUT.
TEST_F(KilledRuns, SigkillLeavesOnlyATemporaryFile) {
    const std::string out = path("out/long.mkv");
    int errFd = -1;
    const pid_t pid = start({"export", path("in/long.rec"), "--lossless", "-o", out}, kUnlimited, &errFd);
    ASSERT_TRUE(waitFor([](const auto& names) { return !names.empty(); }));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(finish(pid, errFd).signal, SIGKILL);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "out")) names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("long.mkv.part", 0), 0u) << names[0];
}

}  // namespace
