// Writes seed corpora for the fuzzers with our own writer and encoders:
//   make_fuzz_seeds DIR  ->  DIR/<fuzzer name>/<seed files>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/audio_pack.h"
#include "format/block_codec.h"
#include "format/bmp.h"
#include "format/icon.h"
#include "format/jpeg.h"
#include "format/png.h"
#include "format/section.h"
#include "format/writer/player_writer.h"

namespace {

namespace fs = std::filesystem;
using Blob = std::vector<std::uint8_t>;

// Set once in main before the first seed() call, which builds each output path from it.
fs::path root;

// Creates the fuzzer's directory on demand and truncates a file of the same name, so names must be
// unique within one fuzzer.
void seed(const std::string& fuzzer, const std::string& name, const Blob& bytes) {
    fs::create_directories(root / fuzzer);
    std::ofstream out(root / fuzzer / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Puts a selector byte in front of the data; the result holds at least that byte even when `rest`
// is empty.
Blob withByte(std::uint8_t first, const Blob& rest) {
    Blob b(rest.size() + 1);
    b[0] = first;
    std::copy(rest.begin(), rest.end(), b.begin() + 1);
    return b;
}

// Draws an opaque gradient patch on a plain background, moved right by n % 5 so that successive
// frames differ. At 16 x 12, n = 0 fills columns 2 to 7 and n = 4 columns 6 to 11, in rows 2 to 9.
// The patch stays inside the row only for w of 8 or more.
rec::Image picture(int w, int h, int n) {
    rec::Image img(w, h, 0xFF204080u);
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2 + n % 5; x < w / 2 + n % 5; ++x)
            img.row(y)[x] = 0xFF000000u + static_cast<std::uint32_t>(x * 0x010305 + y);
    return img;
}

rec::Image cursor() {
    rec::Image c(8, 8, 0);
    for (int i = 0; i < 8; ++i) c.row(i)[i] = 0xFFFFFFFFu;
    return c;
}

// A bare 12-byte RIFF/WAVE start with a zero size field and no chunks, then n bytes of i * i mod
// 256 (0, 1, 4, 9, ...). These repeat every 128 bytes, so long inputs give a packer matches to
// find.
Blob wav(std::size_t n) {
    Blob w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (std::size_t i = 0; i < n; ++i) w.push_back(static_cast<std::uint8_t>(i * i));
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
        return 1;
    }
    root = argv[1];
    const Blob icon = rec::encodeIcon(cursor(), rec::IconEncoding::Bmp32);
    int count = 0;
    for (int coding = 0; coding <= 3; ++coding) {
        for (bool withCursor : {true, false}) {
            rec::SectionOptions o;
            o.settings.imageCoding = coding;
            o.cursorRecorded = withCursor;
            o.keyFrameSpacing = 3;
            o.marks = {{"1", "2", "3", "3", {}}};
            if (withCursor) {
                o.wav = wav(300);
                // Codings 0 to 3 give audio codings 0, 1, 2, 0.
                o.settings.audioCoding = coding % 3;
            }
            rec::SectionWriter w(o);
            // Only frame 0 carries the cursor image; the later frames pass an empty blob.
            for (int n = 0; n < 5; ++n) w.addFrame(picture(16, 12, n), {n, n, n == 0 ? icon : Blob{}});
            Blob single = rec::writePlayerFile({}, {{"", &w}}, {});
            // Both sections point to the same writer, here behind a 20-byte prefix.
            Blob multi = rec::writePlayerFile(Blob(20, 0x4D), {{"a", &w}, {"b", &w}}, {true, 77});
            std::string name = "c" + std::to_string(coding) + (withCursor ? "-cursor" : "");
            seed("container_fuzz", name + "-single", single);
            seed("container_fuzz", name + "-multi", multi);
            auto layout = rec::locateSections(single);
            auto s = rec::readSection(single, *layout, 0);
            rec::Bytes data = s->frameData(single);
            // frame_stream_fuzz takes its first byte modulo 5, so codings 0 to 3 arrive unchanged.
            seed("frame_stream_fuzz", name,
                 withByte(static_cast<std::uint8_t>(coding), Blob(data.begin(), data.end())));
            // Two container seeds and one frame stream per pass, 24 over the eight passes.
            count += 3;
        }
    }
    for (std::int32_t coding : {1, 2, 0}) {
        // wav() adds its 12 bytes, so the packed inputs are 12, 17 and 12012 bytes long.
        for (std::size_t n : {0, 5, 12000}) {
            seed("audio_unpack_fuzz", "a" + std::to_string(coding) + "-" + std::to_string(n),
                 withByte(static_cast<std::uint8_t>(coding), rec::packAudio(wav(n), coding)));
            ++count;
        }
    }
    const rec::Image p = picture(20, 10, 1);
    seed("image_decode_fuzz", "bmp565", rec::writeBmp565(p));
    seed("image_decode_fuzz", "png", rec::encodePng(p));
    seed("image_decode_fuzz", "jpeg", rec::encodeJpeg(p, 80));
    for (auto e : {rec::IconEncoding::Bmp1, rec::IconEncoding::Bmp4, rec::IconEncoding::Bmp8, rec::IconEncoding::Bmp24,
                   rec::IconEncoding::Bmp32, rec::IconEncoding::Png})
        seed("image_decode_fuzz", "icon" + std::to_string(static_cast<int>(e)), rec::encodeIcon(cursor(), e));
    // Three pictures and six icon encodings; counted by hand, so change it with the seeds above.
    count += 9;
    // block_codec_fuzz: kind + 1, width, height, payload.
    for (std::int32_t kind : {1, 2, 3}) {
        // The 20 and 10 must match the size of `p`, whose encoded blocks follow.
        Blob b{static_cast<std::uint8_t>(kind + 1), 20, 10};
        Blob payload = rec::encodeBlockImage(p, kind);
        b.insert(b.end(), payload.begin(), payload.end());
        seed("block_codec_fuzz", "kind" + std::to_string(kind), b);
        ++count;
    }
    std::printf("wrote %d seeds into %s\n", count, root.c_str());
    return 0;
}
