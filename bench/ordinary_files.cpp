// How the recording library tells ordinary files from recordings, both ways:
//   ordinary_files [FOLDER...]    default /usr/bin /usr/lib /usr/share
// 1. Every file under the folders (the system's own programs, libraries and
//    data, none of them a recording): how many hold no recording, and every
//    one taken for a recording, damaged or whole, by name.
// 2. The damaged corpus of tests/support/damaged_corpus.h: of the copies whose
//    tail's numbers and stream header came through, how many are taken for no
//    recording (each by its reason) where they should be damaged or whole.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "format/recording.h"
#include "tests/support/damaged_corpus.h"

namespace {

void ordinaryFiles(const std::vector<std::string>& folders) {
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
}

void damagedCorpus() {
    long whole[3] = {}, hit[3] = {};  // no recording, damaged, opens with every section read
    int variant = 0;
    for (const rec::testing::DamagedFile& d : rec::testing::damagedCorpus()) {
        auto r = rec::Recording::fromBytes(d.bytes, "v" + std::to_string(variant++));
        const int kind = r.noRecording() ? 0 : !r || r->problem() ? 1 : 2;
        ++(d.recognisable ? whole : hit)[kind];
        if (d.recognisable && kind == 0) std::printf("passed over: %s\n", r.failure().reason.c_str());
    }
    std::printf(
        "damaged corpus of %ld: %ld with the tail's numbers and stream header whole, of which %ld hold no "
        "recording, %ld damaged, %ld open; %ld with those hit, of which %ld hold no recording, %ld damaged, "
        "%ld open\n",
        whole[0] + whole[1] + whole[2] + hit[0] + hit[1] + hit[2], whole[0] + whole[1] + whole[2], whole[0], whole[1],
        whole[2], hit[0] + hit[1] + hit[2], hit[0], hit[1], hit[2]);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> folders(argv + 1, argv + argc);
    if (folders.empty()) folders = {"/usr/bin", "/usr/lib", "/usr/share"};
    ordinaryFiles(folders);
    damagedCorpus();
    return 0;
}
