// rectool site: a static web site of the recordings under some folders, or of
// several such sites merged into one.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "tools/rectool/common/args.h"
#include "tools/rectool/media/media_commands.h"
#include "tools/rectool/media/offscreen_gui.h"
#include "tools/rectool/media/stop_on_signals.h"
#include "tools/rectool/site/site_builder.h"

namespace rectool {

namespace {

// A site of the recordings under the folders; `drawn` says whether the
// progress line was drawn on the terminal.
SiteFigures buildFromFolders(const Args& args, const std::string& out, bool& drawn, const std::atomic<bool>& stop) {
    SiteRequest q;
    q.folders = args.positional();
    q.out = out;
    q.jobs = args.intValue("--jobs", static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    if (q.jobs < 1) throw UsageError("--jobs takes 1 or more");
    if (auto e = args.value("--export")) {
        if (*e != "mp4") throw UsageError("--export takes mp4");
        q.mp4 = true;
    }
    std::optional<OffscreenGui> gui;  // the videos' texts
    if (q.mp4) gui.emplace();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    auto progress = [&](int done, int total, const std::string& path) {
        if (!terminal) return;
        std::fprintf(stderr, "\r\033[K[%d/%d] %s", done, total, std::filesystem::path(path).filename().c_str());
        std::fflush(stderr);
        drawn = true;
    };
    return buildSite(q, progress, stop);
}

}  // namespace

int runSite(const Argv& argv) {
    Args args(argv, {"-o", "--jobs", "--export"}, {"--merge"});
    const std::string out = args.required("-o");
    if (args.positional().empty())
        throw UsageError(args.flag("--merge") ? "--merge takes SITE folders" : "site takes DIR folders");
    const auto started = std::chrono::steady_clock::now();
    // Every recording read builds pictures of megabytes; glibc would give each
    // back to the system when freed and fault it in again for the next one
    // (a third of a single job's time). Kept instead.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    SiteFigures f;
    StopOnSignals stopOnSignals;
    bool drawn = false;
    try {
        if (args.flag("--merge")) f = mergeSites({args.positional(), out}, stopOnSignals.stop());
        else f = buildFromFolders(args, out, drawn, stopOnSignals.stop());
    } catch (const Interrupted&) {
        if (drawn) std::fputs("\n", stderr);
        std::fprintf(stderr, "rectool: interrupted; %s left as it was\n", out.c_str());
        return 130;
    }
    if (drawn) std::fputs("\r\033[K", stderr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %d recordings, %d damaged, %d read, %d removed, in %.1f s\n", out.c_str(), f.recordings, f.damaged,
                f.redone, f.removed, seconds);
    return 0;
}

}  // namespace rectool
