// rectool site: a static web site of the recordings under some folders, or of
// several such sites merged into one.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "screen_text/line_reader.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/interruption.h"
#include "tools/rectool/media/media_commands.h"
#include "tools/rectool/media/offscreen_gui.h"
#include "tools/rectool/site/site_builder.h"

namespace rectool {

namespace {

// "[12/40] lesson.exe", and how much of the text known so far is read, on a
// terminal, at most five times a second.
class SiteProgressLine {
public:
    void show(const SiteProgressReport& r) {
        if (!terminal_) return;
        const auto now = std::chrono::steady_clock::now();
        if (r.done < r.total && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        std::fprintf(stderr, "\r\033[K[%d/%d]", r.done, r.total);
        if (r.textFrames > 0 && r.textFramesRead < r.textFrames)
            std::fprintf(stderr, " reading text %d%%", static_cast<int>(r.textFramesRead * 100 / r.textFrames));
        if (!r.path.empty()) std::fprintf(stderr, " %s", std::filesystem::path(r.path).filename().c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    bool drawn() const { return drawn_; }

private:
    bool terminal_ = ::isatty(STDERR_FILENO) == 1;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// --jobs N, by default the processors.
int jobsOf(const Args& args) {
    const int jobs = args.intValue("--jobs", static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    if (jobs < 1) throw UsageError("--jobs takes 1 or more");
    return jobs;
}

// A site of the recordings under the folders.
SiteFigures buildFromFolders(const Args& args, const std::string& out, SiteProgressLine& line,
                             const std::atomic<bool>& stop) {
    SiteRequest q;
    q.folders = args.positional();
    q.out = out;
    q.jobs = jobsOf(args);
    if (auto e = args.value("--export")) {
        if (*e != "mp4") throw UsageError("--export takes mp4");
        q.mp4 = true;
    }
    if (auto s = args.value("--shard")) q.shard = parseShard(*s);
    if (args.flag("--no-text")) {
        if (args.value("--lang")) throw UsageError("--lang is for the text, which --no-text leaves out");
    } else {
        q.textLanguages = args.value("--lang").value_or(screen_text::kDefaultLanguages);
        if (!screen_text::validLanguages(q.textLanguages))
            throw UsageError("--lang takes languages such as eng or eng+chi_sim, not '" + q.textLanguages + "'");
    }
    std::optional<OffscreenGui> gui;  // the videos' texts
    if (q.mp4) gui.emplace();
    return buildSite(
        q, [&](const SiteProgressReport& r) { line.show(r); }, stop);
}

}  // namespace

int runSite(const Argv& argv) {
    Args args(argv, {"-o", "--jobs", "--export", "--lang", "--shard"}, {"--merge", "--no-text"});
    const std::string out = args.required("-o");
    if (args.positional().empty())
        throw UsageError(args.flag("--merge") ? "--merge takes SITE folders" : "site takes DIR folders");
    if (args.flag("--merge"))
        for (const char* option : {"--export", "--lang", "--shard"})
            if (args.value(option)) throw UsageError(std::string(option) + " does not apply to --merge");
    const auto started = std::chrono::steady_clock::now();
    // Every recording read builds pictures of megabytes; glibc would give each
    // back to the system when freed and fault it in again for the next one
    // (a third of a single job's time). Kept instead.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    SiteFigures f;
    StopOnSignals stopOnSignals;
    SiteProgressLine line;
    try {
        if (args.flag("--merge")) f = mergeSites({args.positional(), out, jobsOf(args)}, stopOnSignals.stop());
        else f = buildFromFolders(args, out, line, stopOnSignals.stop());
    } catch (const Interrupted&) {
        if (line.drawn()) std::fputs("\n", stderr);
        std::fprintf(stderr, "rectool: interrupted; %s left as it was\n", out.c_str());
        return kInterruptedStatus;
    } catch (const screen_text::MissingLanguage& e) {
        std::fprintf(stderr, "rectool: %s\n", e.what());
        return 1;
    }
    if (line.drawn()) std::fputs("\r\033[K", stderr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s: %d recordings, %d damaged, %d read, %d removed, %d read for text, in %.1f s\n", out.c_str(),
                f.recordings, f.damaged, f.redone, f.removed, f.textRead, seconds);
    return 0;
}

}  // namespace rectool
