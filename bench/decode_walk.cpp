// Decoding speed of the native library on a recording file, to set beside the
// browser build's (bench/web_figures.mjs runs both on the same file).
//   decode_walk write FILE [FRAMES]   writes the benchmarks' 1920 x 1080 screen recording
//   decode_walk FILE                  decodes every record of section 0, best of 3
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/screen_recording.h"
#include "format/recording.h"
#include "format/recording_decoder.h"
#include "format/writer/player_writer.h"

namespace {

int write(const std::string& path, int frames) {
    rec::SectionOptions o;
    o.keyFrameSpacing = 100;
    const rec::SectionWriter w = bench::screenSection({1920, 1080, frames, 100}, o);
    const std::vector<std::uint8_t> file = rec::writePlayerFile({}, {{"", &w}}, {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::printf("%s: %d frames of 1920 x 1080, %zu bytes\n", path.c_str(), frames, file.size());
    return 0;
}

// The same walk as the browser build's: every record through the picture builder.
int walk(const std::string& path) {
    auto recording = rec::Recording::open(path);
    if (!recording) return std::fprintf(stderr, "%s\n", recording.error().c_str()), 2;
    if (auto problem = recording->problem()) return std::fprintf(stderr, "%s\n", problem->c_str()), 2;
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        rec::RecordingDecoder decoder(recording->bytes(), recording->section(0));
        while (decoder.step()) {
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("native walk: %.1f ms\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "write") return write(argv[2], argc > 3 ? std::atoi(argv[3]) : 3000);
    if (argc == 2) return walk(argv[1]);
    std::fputs("usage: decode_walk write FILE [FRAMES] | decode_walk FILE\n", stderr);
    return 1;
}
