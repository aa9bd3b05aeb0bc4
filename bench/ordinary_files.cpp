// How the recording library tells ordinary files from recordings, on folders of
// the system's own programs and libraries (none of them a recording):
//   ordinary_files [FOLDER...]    default /usr/bin /usr/lib/x86_64-linux-gnu
// Prints how many files hold no recording, how many would be called damaged and
// how many would be called recordings, naming every file of the last two kinds.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "format/recording.h"

int main(int argc, char** argv) {
    std::vector<std::string> folders(argv + 1, argv + argc);
    if (folders.empty()) folders = {"/usr/bin", "/usr/lib/x86_64-linux-gnu"};
    long files = 0, none = 0, unreadable = 0, damaged = 0, recordings = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
            ++files;
            const std::string path = it->path().string();
            auto r = rec::Recording::open(path);
            if (r.noRecording()) {
                ++none;
            } else if (!r) {
                ++unreadable;
            } else if (auto problem = r->problem()) {
                ++damaged;
                std::printf("damaged: %s\n", problem->c_str());
            } else {
                ++recordings;
                std::printf("recording: %s\n", path.c_str());
            }
        }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld files: %ld hold no recording, %ld unreadable, %ld damaged, %ld recordings (%.2f s)\n", files, none,
                unreadable, damaged, recordings, s);
    return 0;
}
