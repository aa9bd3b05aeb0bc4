// Decoding speed of the native library on a recording file, to set beside the
// browser build's (bench/web_figures.mjs runs both on the same file), and
// beside its floor: reading the same records and only inflating their payloads
// with zlib, which any decoder of the block codec has to do; and beside that
// floor with every block's pixels written once more, which any decoder that
// gives the pictures has to do too.
//   decode_walk write FILE [FRAMES]   writes the benchmarks' 1920 x 1080 screen recording
//   decode_walk FILE [--fresh-memory] decodes every record of section 0, best of 5
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/screen_recording.h"
#include "format/frame_reader.h"
#include "format/image.h"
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

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Writes every pixel of the block's area inside the picture once, as quickly
// as the C library writes memory.
void fillArea(rec::Image& picture, const rec::RecordBlock& b, std::uint8_t value) {
    const int x0 = std::max(b.left, 0), x1 = std::min(b.right, picture.width);
    for (int y = std::max(b.top, 0); y < std::min(b.bottom, picture.height) && x0 < x1; ++y)
        std::memset(picture.row(y) + x0, value, static_cast<std::size_t>(x1 - x0) * 4);
}

// What the floor inflated, to check that it did the work the walk does.
struct Inflated {
    std::int64_t payloads = 0, bytes = 0, failed = 0;
};

// The floor: every record read as the walk reads it, and each picture payload
// inflated by zlib's uncompress into a buffer kept from one to the next; with
// `picture`, each block's area of it (clipped) is filled as well.
Inflated inflateAlone(const rec::Recording& recording, rec::Image* picture) {
    const rec::Section& section = recording.section(0);
    rec::FrameReader reader(recording.bytes(), section);
    reader.seekToFirstRecord();
    std::vector<std::uint8_t> out;
    Inflated done;
    for (std::int32_t k = 0; k < section.header.frameCount; ++k) {
        for (const rec::RecordBlock& b : reader.readRecord(k).blocks) {
            const std::uint32_t size = b.payload.size() >= 4 ? rec::loadU32(b.payload.data()) : 0;
            if (out.size() < std::size_t{size} + 1) out.resize(std::size_t{size} + 1);
            uLongf n = static_cast<uLongf>(out.size());
            const int rc = b.payload.size() >= 4 ? uncompress(out.data(), &n, b.payload.data() + 4,
                                                              static_cast<uLong>(b.payload.size() - 4))
                                                 : Z_DATA_ERROR;
            ++done.payloads;
            if (rc != Z_OK || n != size) ++done.failed;
            done.bytes += static_cast<std::int64_t>(n);
            if (picture) fillArea(*picture, b, static_cast<std::uint8_t>(n));
        }
    }
    return done;
}

// The same walk as the browser build's: every record through the picture
// builder; then the floor, and the one against the other.
int walk(const std::string& path) {
    auto recording = rec::Recording::open(path);
    if (!recording) return std::fprintf(stderr, "%s\n", recording.error().c_str()), 2;
    if (auto problem = recording->problem()) return std::fprintf(stderr, "%s\n", problem->c_str()), 2;
    const rec::Section& section = recording->section(0);
    double best = 1e300, floor = 1e300, floorWithPixels = 1e300;
    std::int32_t frames = 0;
    std::int64_t messages = 0;
    Inflated inflated;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        rec::RecordingDecoder decoder(recording->bytes(), section,
                                      [&](std::int32_t, const std::string&) { ++messages; });
        while (decoder.step()) {
        }
        best = std::min(best, msSince(start));
        frames = decoder.frame() + 1;

        start = std::chrono::steady_clock::now();
        inflated = inflateAlone(*recording, nullptr);
        floor = std::min(floor, msSince(start));

        start = std::chrono::steady_clock::now();
        rec::Image picture(section.header.frameWidth, section.header.frameHeight);  // as the decoder makes its own
        inflateAlone(*recording, &picture);
        floorWithPixels = std::min(floorWithPixels, msSince(start));
    }
    std::printf("native walk: %.1f ms\n", best);
    // Only a walk of zlib payloads that all decoded has this floor.
    const std::int32_t coding = section.settings.imageCoding;
    if (coding != 2 && coding != 3)
        return std::printf("inflate alone: not measured (image coding %d has no zlib layer)\n", coding), 0;
    if (frames != section.header.frameCount || messages != 0 || inflated.failed != 0)
        return std::fprintf(
                   stderr, "the walk or the floor failed: %d of %d frames, %lld messages, %lld payloads not inflated\n",
                   frames, section.header.frameCount, static_cast<long long>(messages),
                   static_cast<long long>(inflated.failed)),
               2;
    std::printf("inflate alone: %.1f ms (%lld payloads, %.1f MB inflated)\n", floor,
                static_cast<long long>(inflated.payloads), static_cast<double>(inflated.bytes) / 1e6);
    std::printf("walk / inflate alone: %.2f (goal: 1.3 or less)\n", best / floor);
    std::printf("inflate and one write of every block's pixels: %.1f ms; walk / that: %.2f\n", floorWithPixels,
                best / floorWithPixels);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "write") return write(argv[2], argc > 3 ? std::atoi(argv[3]) : 3000);
    if (argc == 2 || (argc == 3 && std::string(argv[2]) == "--fresh-memory")) {
        // Freed pictures kept for the next run, as the player and the page's
        // allocator keep them: every run then writes memory it has written
        // before, and the figures do not hang on how quickly this machine
        // hands out fresh pages. --fresh-memory leaves glibc as it is (it
        // hands picture-sized buffers back and maps them again).
        if (argc == 2) {
            ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
            ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
        }
        return walk(argv[1]);
    }
    std::fputs("usage: decode_walk write FILE [FRAMES] | decode_walk FILE [--fresh-memory]\n", stderr);
    return 1;
}
