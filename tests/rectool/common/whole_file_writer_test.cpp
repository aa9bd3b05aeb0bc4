// The one writer of rectool's outputs: OUT is the old file or the whole new
// one, never part of one, and no temporary file outlives a failure or a
// signal (but SIGKILL's). Failures and signals run in a child process.
#include "tools/rectool/common/whole_file_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tools/rectool/common/errors.h"

namespace {

namespace fs = std::filesystem;
using rectool::WholeFileWriter;

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("rectool-whole-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& e : fs::directory_iterator(dir_)) list.push_back(e.path().filename().string());
        std::sort(list.begin(), list.end());
        return list;
    }

    // Runs `body` in a child process; its wait status, and what it wrote to `said`.
    static int inChild(const std::function<void(int said)>& body, std::string* said = nullptr) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            body(pipeFds[1]);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char buffer[512];
        std::string text;
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (said) *said = text;
        return status;
    }
    static void say(int fd, const std::string& text) {
        if (::write(fd, text.data(), text.size()) < 0) ::_exit(9);
    }

    fs::path dir_;
};

TEST_F(WholeFile, OutIsTheOldFileUntilTheNewOneIsWhole) {
    put("out", "old");
    {
        WholeFileWriter file(path("out"));
        file.write("new ");
        file.write("bytes");
        EXPECT_EQ(read(path("out")), "old");
        EXPECT_EQ(names().size(), 2u);  // the temporary file, beside OUT
        EXPECT_EQ(fs::path(file.path()).parent_path(), dir_);
        file.setMode(0750);
        file.commit();
    }
    EXPECT_EQ(read(path("out")), "new bytes");
    EXPECT_EQ(names(), std::vector<std::string>{"out"});
    EXPECT_EQ(fs::status(path("out")).permissions(), fs::perms(0750));

    // A link is followed: the file it names is replaced, the link stays.
    fs::create_symlink("out", path("link"));
    rectool::writeWholeFile(path("link"), std::string_view("through the link"));
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(read(path("out")), "through the link");
    EXPECT_EQ(names(), (std::vector<std::string>{"link", "out"}));
}

// Each way of failing: one message naming OUT and the system's reason, OUT
// as it was, nothing else left.
TEST_F(WholeFile, AFailureLeavesOutAsItWasAndNoTemporaryFile) {
    put("out", "old");
    put("plain", "a file, not a folder");
    fs::create_directories(path("folder/inside"));
    const auto reason = [](int err) { return std::string(": ") + std::strerror(err); };
    struct Case {
        const char* what;
        std::string out;
        std::function<void(const std::string&)> write;
        std::string message;
    };
    const auto abandoned = [](const std::string& out) {
        WholeFileWriter file(out);
        file.write("new");
        throw rectool::FileError("given up");
    };
    const auto whole = [](const std::string& out) { rectool::writeWholeFile(out, std::string_view("new")); };
    const Case cases[] = {
        {"abandoned", path("out"), abandoned, "given up"},
        {"no such folder", path("plain/out"), whole, "cannot write " + path("plain/out") + reason(ENOTDIR)},
        {"the rename fails", path("folder"), whole, "cannot write " + path("folder") + reason(EISDIR)},
        {"a full device", "/dev/full", whole, "cannot write /dev/full" + reason(ENOSPC)},
    };
    for (const Case& c : cases) {
        try {
            c.write(c.out);
            ADD_FAILURE() << c.what << ": written";
        } catch (const rectool::FileError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(names(), (std::vector<std::string>{"folder", "out", "plain"})) << c.what;
        EXPECT_EQ(read(path("out")), "old") << c.what;
    }

    // A write that fails part way: a file size limit, as a full disk does.
    std::string said;
    const int status = inChild(
        [&](int fd) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{10, 10};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                WholeFileWriter file(path("out"));
                file.write(std::string(100, 'x'));
                file.commit();
            } catch (const rectool::FileError& e) {
                say(fd, e.what());
            }
        },
        &said);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(said, "cannot write " + path("out") + reason(EFBIG));
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "out", "plain"}));
    EXPECT_EQ(read(path("out")), "old");
}

// Ctrl+C, SIGTERM and SIGHUP remove the file being written and end the
// program as a failure does (status 2); SIGKILL leaves the temporary file,
// never OUT.
TEST_F(WholeFile, SignalsRemoveTheFileBeingWritten) {
    put("out", "old");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        const int status = inChild([&](int) {
            WholeFileWriter file(path("out"));
            file.write("new");
            std::raise(signal);
            file.commit();
        });
        if (signal == SIGKILL) {
            ASSERT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << signal;
            EXPECT_EQ(WEXITSTATUS(status), 2);
        }
        EXPECT_EQ(read(path("out")), "old") << signal;
        std::vector<std::string> left = names();
        if (signal == SIGKILL) {
            ASSERT_EQ(left.size(), 2u);
            EXPECT_EQ(left[1].rfind("out.part", 0), 0u) << left[1];
            fs::remove(path(left[1]));
        } else {
            EXPECT_EQ(left, std::vector<std::string>{"out"}) << signal;
        }
    }
}

// Long work asks for the first signal as a flag, stops and cleans up itself;
// a second signal ends it at once, still without the temporary file.
TEST_F(WholeFile, WhileWorkStopsItselfASecondSignalEndsIt) {
    std::string said;
    const int status = inChild(
        [&](int fd) {
            const rectool::StopOnSignals stopOnSignals;
            WholeFileWriter file(path("out"));
            std::raise(SIGTERM);
            say(fd, stopOnSignals.stop() ? "asked to stop" : "not asked");
            std::raise(SIGINT);
            file.commit();
        },
        &said);
    EXPECT_EQ(said, "asked to stop");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_TRUE(names().empty());
}

TEST_F(WholeFile, ScratchSpaceHasNoName) {
    const int fd = rectool::openScratchFileBeside(path("out.gif"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "spooled", 7), 7);
    char back[8] = {};
    EXPECT_EQ(::pread(fd, back, 7, 0), 7);
    EXPECT_STREQ(back, "spooled");
    EXPECT_TRUE(names().empty());
    ::close(fd);
    EXPECT_THROW(rectool::openScratchFileBeside(path("missing/out.gif")), rectool::FileError);
}

}  // namespace
