// The player measured from outside: recplay is started as a child process on
// recordings written here by our writer, on Qt's offscreen platform with SDL's
// dummy sound driver, and this program prints
//   - start-up: from just before the spawn to the first picture painted (the
//     player reports it on standard error under RECPLAY_REPORT_FIRST_FRAME=1),
//     1024 x 768 without sound;
//   - CPU at normal speed, 60 frames of 333 ms (20 s) with a gliding cursor and
//     a glyph typed per frame: the child's user + system time (wait4) over its
//     wall time; playing alone, the CPU time of its threads from 3 s to 18 s
//     (/proc/PID/task/*/schedstat), and as a check the difference from a run
//     of 30 frames;
//   - peak memory (ru_maxrss) playing 30 and 600 frames of 1920 x 1080;
//   - CPU at 1x and at --speed 2, 1920 x 1080 with a sound track (the sound
//     time-stretched at 2x), playing alone.
// A plain program rather than a Google Benchmark one: every figure is one
// process from start to end. It asserts nothing.
//
// player_figures [--only startup|cpu|memory|pace] [--startup-runs N] [--cpu-runs N]
//                [--self-playing] [--keep DIR]
//   --self-playing  play copies of the player with the recording appended
//                   instead of `recplay FILE` (chosen by itself when
//                   `recplay FILE` shows nothing)
//   --keep DIR      write the recordings there and leave them
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/screen_recording.h"
#include "bench/voice_track.h"
#include "format/writer/player_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---- recordings

using bench::RecordingShape;

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A recording written twice: alone (played as `recplay FILE`) and appended to
// a copy of the player (a self-playing program, as `rectool bundle` makes).
struct Recording {
    RecordingShape shape;
    fs::path file, program;
    std::vector<std::string> options = {};  // after the file, such as --speed 2

    std::vector<std::string> command(bool selfPlaying) const {
        std::vector<std::string> c = selfPlaying ? std::vector<std::string>{program.string()}
                                                 : std::vector<std::string>{RECPLAY_PATH, file.string()};
        c.insert(c.end(), options.begin(), options.end());
        return c;
    }
};

// Every frame types a glyph; the cursor, recorded every frame, goes round a
// circle about 40 pixels a frame.
Recording writeRecording(const RecordingShape& s, const fs::path& dir, const std::string& name,
                         const std::vector<std::uint8_t>& player, bool withSound = false) {
    rec::SectionOptions o;
    if (withSound) o.wav = bench::voiceTrack(s.frames * s.intervalMs / 1000.0);
    rec::PlaySettings& p = o.settings;
    p.sizeableBorder = 1;
    p.maximized = 0;
    p.fullScreen = 0;
    p.loopPlay = 0;
    p.exitAtEnd = 1;
    p.showTime = 0;
    p.controlWindowAtStart = 0;
    const rec::SectionWriter w = bench::screenSection(s, o);
    Recording r{s, dir / (name + ".rec"), dir / name};
    writeFile(r.file, rec::writePlayerFile({}, {{"", &w}}, {}));
    writeFile(r.program, rec::writePlayerFile(player, {{"", &w}}, {}));
    fs::permissions(r.program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    return r;
}

// ---- running the player

std::int64_t unixMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double secondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

struct PlayOptions {
    bool stopAtFirstFrame = false;  // SIGTERM once the first frame is reported
    double limitS = 60;             // SIGKILL after this long
    // A window, in seconds from the spawn, over which the CPU time of the
    // player's threads is read from /proc (both 0: none).
    double windowFromS = 0, windowToS = 0;
};

// Nanoseconds on a CPU of every thread of `pid`, by thread id.
std::map<int, std::uint64_t> threadCpuNs(pid_t pid) {
    std::map<int, std::uint64_t> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(e.path() / "schedstat");
        std::uint64_t ns = 0;
        if (in >> ns) out[std::atoi(e.path().filename().c_str())] = ns;
    }
    return out;
}

struct Run {
    bool ok = false;
    std::string problem;
    double firstFrameMs = -1;  // from the spawn; -1: never reported
    double wallS = 0;          // spawn to reaped
    double cpuS = 0;           // user + system
    double userS = 0, systemS = 0;
    double windowWallS = 0;  // the window of PlayOptions; 0: not measured
    double windowCpuS = 0;   // CPU time of the player's threads in it
    long maxRssKb = 0;
};

class Player {
public:
    explicit Player(const fs::path& tmpDir) {
        // Our environment without what we set.
        const char* set[] = {"QT_QPA_PLATFORM", "SDL_AUDIODRIVER", "TMPDIR", "RECPLAY_REPORT_FIRST_FRAME"};
        for (char** e = environ; *e; ++e) {
            bool ours = false;
            for (const char* name : set)
                if (std::strncmp(*e, name, std::strlen(name)) == 0 && (*e)[std::strlen(name)] == '=') ours = true;
            if (!ours) env_.emplace_back(*e);
        }
        env_.emplace_back("QT_QPA_PLATFORM=offscreen");
        env_.emplace_back("SDL_AUDIODRIVER=dummy");
        env_.emplace_back("TMPDIR=" + tmpDir.string());
        env_.emplace_back("RECPLAY_REPORT_FIRST_FRAME=1");
    }

    // Runs `command` (a player and its arguments) until it ends or is stopped.
    Run play(const std::vector<std::string>& command, const PlayOptions& o) const {
        using Clock = std::chrono::steady_clock;
        Run r;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            r.problem = "pipe failed";
            return r;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env_) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        pid_t pid = 0;
        const auto started = Clock::now();
        const std::int64_t startedUs = unixMicros();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            r.problem = std::string("spawn failed: ") + std::strerror(spawned);
            return r;
        }

        // Read standard error to its end, looking for the first-frame line, and
        // take the CPU times at the ends of the window on the way.
        auto at = [started](double s) {
            return started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
        };
        const auto deadline = at(o.limitS);
        const bool window = o.windowToS > o.windowFromS;
        std::map<int, std::uint64_t> windowStart;
        Clock::time_point windowStartedAt;
        enum { Before, In, Done } windowState = window ? Before : Done;
        std::string pending, log;
        bool signalled = false;
        char buf[4096];
        for (;;) {
            const auto now = Clock::now();
            if (windowState == Before && now >= at(o.windowFromS)) {
                windowStart = threadCpuNs(pid);
                windowStartedAt = Clock::now();
                windowState = In;
            } else if (windowState == In && now >= at(o.windowToS)) {
                const std::map<int, std::uint64_t> end = threadCpuNs(pid);
                r.windowWallS = std::chrono::duration<double>(Clock::now() - windowStartedAt).count();
                std::uint64_t ns = 0;
                for (const auto& [tid, t] : end) {
                    auto i = windowStart.find(tid);
                    ns += t - (i == windowStart.end() ? 0 : i->second);
                }
                r.windowCpuS = static_cast<double>(ns) / 1e9;
                windowState = Done;
            }
            if (now >= deadline) {
                if (!signalled) {
                    r.problem = "still running after the time limit";
                    ::kill(pid, SIGKILL);
                    signalled = true;
                }
                break;
            }
            auto wake = deadline;
            if (windowState == Before) wake = std::min(wake, at(o.windowFromS));
            if (windowState == In) wake = std::min(wake, at(o.windowToS));
            const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
            pollfd pfd{fds[0], POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(std::min<std::int64_t>(waitMs, 1000))) <= 0) continue;
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;  // the player has gone
            pending.append(buf, static_cast<std::size_t>(n));
            for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                long long shownUs = 0;
                if (r.firstFrameMs < 0 && std::sscanf(line.c_str(), "first frame %lld", &shownUs) == 1) {
                    r.firstFrameMs = static_cast<double>(shownUs - startedUs) / 1000.0;
                    if (o.stopAtFirstFrame && !signalled) {
                        ::kill(pid, SIGTERM);
                        signalled = true;
                    }
                } else if (log.size() < 2000) {
                    log += "    " + line + "\n";
                }
            }
        }
        ::close(fds[0]);
        int status = 0;
        rusage ru{};
        while (::wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
        }
        r.wallS = std::chrono::duration<double>(Clock::now() - started).count();
        r.userS = secondsOf(ru.ru_utime);
        r.systemS = secondsOf(ru.ru_stime);
        r.cpuS = r.userS + r.systemS;
        r.maxRssKb = ru.ru_maxrss;
        if (r.problem.empty()) {
            if (o.stopAtFirstFrame && r.firstFrameMs < 0) r.problem = "no first frame reported";
            else if (!o.stopAtFirstFrame && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                r.problem = "player ended with status " + std::to_string(status);
            else if (window && windowState != Done) r.problem = "player ended before the end of the CPU window";
        }
        if (!r.problem.empty() && !log.empty()) r.problem += "; its standard error:\n" + log;
        r.ok = r.problem.empty();
        return r;
    }

private:
    std::vector<std::string> env_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Plays a recording `count` times to its end, with the CPU window of `o`;
// gives up at the first failure.
std::vector<Run> playToEnd(const Player& player, const Recording& recording, bool selfPlaying, int count,
                           PlayOptions o = {}) {
    o.limitS = 3.0 * recording.shape.frames * recording.shape.intervalMs / 1000.0 + 30;
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) {
        Run r = player.play(recording.command(selfPlaying), o);
        if (!r.ok) {
            std::fprintf(stderr, "player_figures: %s: %s\n", recording.file.c_str(), r.problem.c_str());
            std::exit(1);
        }
        runs.push_back(r);
    }
    return runs;
}

template <class F>
double medianOf(const std::vector<Run>& runs, F field) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(field(r));
    return median(v);
}

bool hasFlag(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

const char* stringArg(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}

int intArg(int argc, char** argv, const char* name, int fallback) {
    const char* v = stringArg(argc, argv, name);
    return v ? std::max(1, std::atoi(v)) : fallback;
}

fs::path scratch;  // the player's TMPDIR and, without --keep, the recordings
void removeScratch() {
    std::error_code ec;
    if (!scratch.empty()) fs::remove_all(scratch, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const int startupRuns = intArg(argc, argv, "--startup-runs", 10);
    const int cpuRuns = intArg(argc, argv, "--cpu-runs", 3);
    const char* keep = stringArg(argc, argv, "--keep");
    bool selfPlaying = hasFlag(argc, argv, "--self-playing");
    const char* only = stringArg(argc, argv, "--only");
    auto want = [only](const char* part) { return !only || std::strcmp(only, part) == 0; };

    char pattern[] = "/tmp/player-figures-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("player_figures: mkdtemp");
        return 1;
    }
    scratch = pattern;
    std::atexit(removeScratch);
    const fs::path work = keep ? fs::path(keep) : scratch;
    fs::create_directories(work);
    fs::create_directory(scratch / "tmp");
    const Player player(scratch / "tmp");

    const std::vector<std::uint8_t> program = readFile(RECPLAY_PATH);
    const Recording typing60 = writeRecording({1024, 768, 60, 333}, work, "typing60", program);

    std::printf("recplay: %s\n", RECPLAY_PATH);
    // The first run also fills the page cache. A player that shows nothing
    // within seconds is stuck (a message box nobody can close offscreen).
    Run probe = player.play(typing60.command(selfPlaying), {.stopAtFirstFrame = true, .limitS = 10});
    if (!probe.ok && !selfPlaying) {
        std::printf(
            "note: `recplay FILE` showed no picture (%s)\n"
            "      measuring self-playing copies (player + recording) instead\n",
            probe.problem.c_str());
        selfPlaying = true;
        probe = player.play(typing60.command(selfPlaying), {.stopAtFirstFrame = true, .limitS = 10});
    }
    if (!probe.ok) {
        std::fprintf(stderr, "player_figures: %s\n", probe.problem.c_str());
        return 1;
    }
    std::printf("played as: %s; offscreen platform, SDL dummy sound; medians of the runs\n\n",
                selfPlaying ? "self-playing programs (the player with the recording appended)" : "recplay FILE");

    // ---- start-up
    if (want("startup")) {
        std::vector<double> startup;
        for (int i = 0; i < startupRuns; ++i) {
            Run r = player.play(typing60.command(selfPlaying), {.stopAtFirstFrame = true, .limitS = 30});
            if (!r.ok) {
                std::fprintf(stderr, "player_figures: start-up: %s\n", r.problem.c_str());
                return 1;
            }
            startup.push_back(r.firstFrameMs);
        }
        std::printf("Start-up to the first frame, 1024 x 768, no sound (%d runs)\n", startupRuns);
        std::printf("  median %.1f ms   min %.1f ms   max %.1f ms   (goal: 150 ms or less)\n\n", median(startup),
                    *std::min_element(startup.begin(), startup.end()),
                    *std::max_element(startup.begin(), startup.end()));
        std::fflush(stdout);
    }

    // ---- CPU at 1x
    if (want("cpu")) {
        // The window leaves out start-up and the last frames and closing.
        const double windowFrom = 3, windowTo = 18;
        const std::vector<Run> long1x =
            playToEnd(player, typing60, selfPlaying, cpuRuns, {.windowFromS = windowFrom, .windowToS = windowTo});
        const Recording typing30 = writeRecording({1024, 768, 30, 333}, work, "typing30", program);
        const std::vector<Run> short1x = playToEnd(player, typing30, selfPlaying, cpuRuns);
        auto wall = [](const Run& r) { return r.wallS; };
        auto cpu = [](const Run& r) { return r.cpuS; };
        auto user = [](const Run& r) { return r.userS; };
        auto sys = [](const Run& r) { return r.systemS; };
        const double w60 = medianOf(long1x, wall), c60 = medianOf(long1x, cpu);
        const double w30 = medianOf(short1x, wall), c30 = medianOf(short1x, cpu);
        std::printf(
            "CPU at 1x, 1024 x 768, 333 ms frames, cursor ~40 px a frame, a glyph typed a frame "
            "(%d runs each)\n",
            cpuRuns);
        std::printf("  %-22s %9s %9s %9s %9s %10s\n", "", "wall s", "user s", "system s", "CPU s", "CPU/wall");
        auto cpuRow = [&](const char* name, const std::vector<Run>& runs) {
            const double w = medianOf(runs, wall), c = medianOf(runs, cpu);
            std::printf("  %-22s %9.2f %9.3f %9.3f %9.3f %8.2f %%\n", name, w, medianOf(runs, user),
                        medianOf(runs, sys), c, 100 * c / w);
        };
        cpuRow("60 frames (20 s)", long1x);
        cpuRow("30 frames (10 s)", short1x);
        std::printf("  %-22s %9.2f %9s %9s %9.3f %8.2f %%\n", "difference 60 - 30", w60 - w30, "", "", c60 - c30,
                    100 * (c60 - c30) / (w60 - w30));
        char window[40];
        std::snprintf(window, sizeof window, "60 frames, %.0f to %.0f s", windowFrom, windowTo);
        const double ww = medianOf(long1x, [](const Run& r) { return r.windowWallS; });
        const double wc = medianOf(long1x, [](const Run& r) { return r.windowCpuS; });
        std::printf("  %-22s %9.2f %9s %9s %9.3f %8.2f %%   (goal: 3 %% or less)\n\n", window, ww, "", "", wc,
                    100 * wc / ww);
        std::fflush(stdout);
    }

    // ---- peak memory
    if (want("memory")) {
        // 30 frames, and two lengths well past what the player keeps pictures
        // for (its seek cache has a fixed memory budget).
        std::printf(
            "Peak memory, 1920 x 1080, 20 ms frames, a glyph typed and the cursor moved each "
            "frame\n");
        std::printf("  %-12s %12s %9s %10s %9s %12s %12s\n", "", "recording", "wall s", "nominal s", "CPU s",
                    "peak RSS", "growth");
        long firstRss = 0;
        for (int frames : {30, 600, 1200}) {
            const Recording rec =
                writeRecording({1920, 1080, frames, 20}, work, "hd" + std::to_string(frames), program);
            const Run r = playToEnd(player, rec, selfPlaying, 1).front();
            if (!firstRss) firstRss = r.maxRssKb;
            std::printf("  %-12s %8.0f KiB %9.2f %10.2f %9.2f %8.1f MiB %+8.1f MiB\n",
                        (std::to_string(frames) + " frames").c_str(),
                        static_cast<double>(fs::file_size(rec.file)) / 1024, r.wallS,
                        rec.shape.frames * rec.shape.intervalMs / 1000.0, r.cpuS,
                        static_cast<double>(r.maxRssKb) / 1024, static_cast<double>(r.maxRssKb - firstRss) / 1024);
            std::fflush(stdout);
        }
        std::printf("  (goal: no growth with the length)\n\n");
        std::fflush(stdout);
    }

    // ---- CPU at 1x and at 2x, with sound
    if (want("pace")) {
        Recording hd = writeRecording({1920, 1080, 150, 200}, work, "voice1080", program, true);
        std::printf(
            "CPU playing 1920 x 1080, 200 ms frames, a glyph typed and the cursor moved each frame, a 22 kHz "
            "voice-like track (%d runs each)\n",
            cpuRuns);
        std::printf("  %-10s %9s %9s %22s\n", "", "wall s", "CPU s", "playing alone CPU/wall");
        double at1 = 0;
        for (const char* rate : {"1", "2"}) {
            hd.options = {"--speed", rate};
            const double nominal = 30.0 / std::atof(rate);
            const std::vector<Run> runs =
                playToEnd(player, hd, selfPlaying, cpuRuns, {.windowFromS = 3, .windowToS = nominal - 2});
            const double ww = medianOf(runs, [](const Run& r) { return r.windowWallS; });
            const double wc = medianOf(runs, [](const Run& r) { return r.windowCpuS; });
            const double share = 100 * wc / ww;
            if (!at1) at1 = share;
            std::printf("  %-10s %9.2f %9.3f %20.2f %%\n", (std::string("--speed ") + rate).c_str(),
                        medianOf(runs, [](const Run& r) { return r.wallS; }),
                        medianOf(runs, [](const Run& r) { return r.cpuS; }), share);
        }
        std::printf("  (goal: at 2x at most twice the 1x figure)\n");
    }
    return 0;
}
