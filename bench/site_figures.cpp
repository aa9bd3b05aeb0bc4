// rectool site and rectool thumbnail measured from outside (prints figures,
// asserts nothing): a site of 100 recordings written here by our writer, with
// 1 and 2 jobs, then again with nothing changed; the thumbnail of an hour of
// 1920 x 1080 recording. Needs the browser player built (scripts/web).
//   site_figures [--keep DIR]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/screen_recording.h"
#include "bench/voice_track.h"
#include "format/writer/player_writer.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of the statement, so the size read right after the
// call is that of the finished file.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Seconds that `command` took; exits when it fails.
double timed(const std::string& command) {
    // A steady clock, because setting the system's clock during a run must not bend the figure.
    const auto start = std::chrono::steady_clock::now();
    // The command goes through a shell, whose start is part of the time. Only its standard output
    // is dropped; its error messages still reach the terminal.
    const int status = std::system((command + " >/dev/null").c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "site_figures: failed: %s\n", command.c_str());
        std::exit(1);
    }
    return s;
}

// Takes a copy, as it sorts. The list must not be empty; of seven values it returns the one at
// index 3, the fourth smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The process id in the folder's name keeps two runs at the same time apart.
    const fs::path work = argc == 3 && std::strcmp(argv[1], "--keep") == 0
                              ? fs::path(argv[2])
                              : fs::temp_directory_path() / ("site-figures-" + std::to_string(::getpid()));
    fs::create_directories(work / "lessons");
    const std::string rectool = RECTOOL_PATH;

    // 100 lessons: 1024 x 768, 20 to 119 frames of 200 ms, every third with a voice track.
    std::uintmax_t total = 0, smallest = UINTMAX_MAX, largest = 0;
    for (int i = 0; i < 100; ++i) {
        rec::SectionOptions o;
        o.keyFrameSpacing = 50;
        // From 20 x 200 ms = 4 s for the first lesson to 119 x 200 ms = 23.8 s for the last.
        const int frames = 20 + i;
        // The track is made as long as the pictures: 50 frames ask for 10 s of voice.
        if (i % 3 == 0) o.wav = bench::voiceTrack(frames * 0.2);
        const rec::SectionWriter w = bench::screenSection({1024, 768, frames, 200}, o);
        const fs::path file = work / "lessons" / ("lesson" + std::to_string(i) + ".exe");
        // The section is passed by address, so `w` has to live until the player file is made.
        writeFile(file, rec::writePlayerFile({}, {{"", &w}}, {}));
        const auto size = fs::file_size(file);
        total += size, smallest = std::min(smallest, size), largest = std::max(largest, size);
    }
    std::printf("100 recordings, 1024 x 768, 4 to 24 s, a third with sound: %.1f MB in all, %.0f to %.0f KB each\n",
                static_cast<double>(total) / 1e6, static_cast<double>(smallest) / 1e3,
                static_cast<double>(largest) / 1e3);
    const std::string lessons = (work / "lessons").string();
    for (int jobs : {1, 2}) {
        // Removed before both timings, so that the run with two jobs does not find the site of the
        // run with one. The last site stays, and the run with nothing changed needs it.
        fs::remove_all(work / "site");
        const double s =
            timed(rectool + " site " + lessons + " -o " + (work / "site").string() + " --jobs " + std::to_string(jobs));
        std::printf("  rectool site, --jobs %d: %.2f s\n", jobs, s);
    }
    const double again = timed(rectool + " site " + lessons + " -o " + (work / "site").string() + " --jobs 2");
    std::printf("  again with nothing changed: %.2f s\n", again);
    std::uintmax_t siteBytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(work / "site"))
        if (e.is_regular_file()) siteBytes += e.file_size();
    std::printf("  the site: %.1f MB\n", static_cast<double>(siteBytes) / 1e6);

    // An hour of 1920 x 1080 at 500 ms a frame, a key frame every 100.
    {
        // 7200 frames x 500 ms = 3600 s. The block ends the writer's life before the thumbnail is
        // timed.
        rec::SectionOptions o;
        o.keyFrameSpacing = 100;
        const rec::SectionWriter w = bench::screenSection({1920, 1080, 7200, 500}, o);
        writeFile(work / "hour.exe", rec::writePlayerFile({}, {{"", &w}}, {}));
    }
    std::vector<double> runs;
    const std::string thumb =
        rectool + " thumbnail " + (work / "hour.exe").string() + " " + (work / "hour.png").string();
    // The median of seven keeps one slow run, such as a first one with a cold file cache, out of
    // the figure.
    for (int i = 0; i < 7; ++i) runs.push_back(timed(thumb));
    std::printf(
        "rectool thumbnail, an hour of 1920 x 1080 (%.1f MB), the whole process: median %.0f ms "
        "(goal: under 150 ms)\n",
        static_cast<double>(fs::file_size(work / "hour.exe")) / 1e6, 1000 * median(runs));
    const double version =
        median({timed(rectool + " --version"), timed(rectool + " --version"), timed(rectool + " --version")});
    std::printf("  of which starting rectool (rectool --version): %.0f ms\n", 1000 * version);
    if (argc != 3) fs::remove_all(work);
    return 0;
}
