// The end-to-end test's hands and eyes, written with Qt alone so that nothing
// the player is built from checks the player's own output:
//
//   e2e_helper fixture DIR FRAMES WIDTH HEIGHT SAMPLES
//       DIR/frames/frame-N.png (a different block pattern on each frame),
//       DIR/cursor.ico (32x32, 32 bits with alpha) and DIR/track.wav (16-bit
//       mono 8000 Hz, sample i = 1 + i / 3: never zero, and any run of a few
//       samples tells where in the track it was taken from).
//   e2e_helper grab-compare REF.png SHOT.png
//       Reads the screen (xcb) and compares its top-left corner, REF's size,
//       with REF. Tries a few times, 100 ms apart, for a picture that is
//       still on its way to the X server. Prints the differing pixels of each
//       try; on a mismatch saves the corner as SHOT.png. Exit 0: same.
//   e2e_helper audio-check TRACK.wav OUTPUT.raw FIRST_SAMPLE COUNT
//       OUTPUT is what SDL's disk driver wrote: raw 16-bit samples. After the
//       silence before playing starts, it must be the track from FIRST_SAMPLE
//       on, for COUNT samples at least, and then only silence (the sound
//       neither jumps nor repeats). Exit 0: it is.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}

bool writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// 8x8 blocks whose colours mix the frame number with the block's place, so
// that every block, and so every cell of the writer's 32-pixel grid, changes
// from one frame to the next.
QImage framePicture(int n, int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned bx = static_cast<unsigned>(x / 8), by = static_cast<unsigned>(y / 8);
            const unsigned k = static_cast<unsigned>(n);
            const unsigned r = (bx * 40 + k * 97) & 0xFF, g = (by * 50 + k * 61) & 0xFF,
                           b = ((bx ^ by) * 30 + k * 131) & 0xFF;
            img.setPixel(x, y, qRgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)));
        }
    return img;
}

// A 32x32 icon with a 32-bit image: an opaque dark arrow with a light edge, a
// half-transparent tail, and transparent elsewhere (alpha 0, AND bit set).
Bytes cursorIcon() {
    constexpr int kSize = 32;
    auto argb = [](int x, int y) -> std::uint32_t {
        if (x > y || y >= 20) return (y >= 20 && y < 28 && x >= 4 && x < 8) ? 0x80FF2020u : 0;
        if (x == 0 || x == y || y == 19) return 0xFFF0F0F0u;
        return 0xFF101030u;
    };
    Bytes icon;
    put16(icon, 0), put16(icon, 1), put16(icon, 1);  // icon directory, one image
    const std::uint32_t maskRow = 4, imageBytes = 40 + kSize * kSize * 4 + maskRow * kSize;
    icon.push_back(kSize), icon.push_back(kSize), icon.push_back(0), icon.push_back(0);
    put16(icon, 1), put16(icon, 32), put32(icon, imageBytes), put32(icon, 22);
    put32(icon, 40), put32(icon, kSize), put32(icon, kSize * 2);  // BITMAPINFOHEADER, XOR + AND height
    put16(icon, 1), put16(icon, 32), put32(icon, 0), put32(icon, 0);
    for (int i = 0; i < 4; ++i) put32(icon, 0);
    for (int y = kSize - 1; y >= 0; --y)  // rows bottom-up, BGRA
        for (int x = 0; x < kSize; ++x) put32(icon, argb(x, y));
    for (int y = kSize - 1; y >= 0; --y) {
        std::uint32_t bits = 0;
        for (int x = 0; x < kSize; ++x)
            if ((argb(x, y) >> 24) == 0) bits |= 0x80000000u >> x;
        for (int s = 24; s >= 0; s -= 8) icon.push_back(static_cast<std::uint8_t>(bits >> s));
    }
    return icon;
}

std::int16_t trackSample(long i) {
    return static_cast<std::int16_t>(1 + i / 3);
}

Bytes track(long samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples * 2);
    Bytes wav{'R', 'I', 'F', 'F'};
    put32(wav, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
    put32(wav, 16), put16(wav, 1), put16(wav, 1), put32(wav, 8000), put32(wav, 16000), put16(wav, 2), put16(wav, 16);
    for (char c : std::string("data")) wav.push_back(static_cast<std::uint8_t>(c));
    put32(wav, dataBytes);
    for (long i = 0; i < samples; ++i) put16(wav, static_cast<std::uint16_t>(trackSample(i)));
    return wav;
}

int fixture(const fs::path& dir, int frames, int width, int height, long samples) {
    fs::create_directories(dir / "frames");
    for (int n = 0; n < frames; ++n) {
        const fs::path file = dir / "frames" / ("frame-" + std::to_string(n) + ".png");
        if (!framePicture(n, width, height).save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 2;
        }
    }
    if (!writeFile(dir / "cursor.ico", cursorIcon()) || !writeFile(dir / "track.wav", track(samples))) {
        std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
        return 2;
    }
    return 0;
}

long countDifferences(const QImage& screen, const QImage& ref) {
    long n = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFFu) != (ref.pixel(x, y) & 0xFFFFFFu)) ++n;
    return n;
}

int grabCompare(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QImage ref = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    if (ref.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage corner;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        if (attempt > 1) QThread::msleep(100);
        const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (shot.width() < ref.width() || shot.height() < ref.height()) {
            std::fprintf(stderr, "the screen (%dx%d) is smaller than the picture\n", shot.width(), shot.height());
            return 2;
        }
        corner = shot.copy(0, 0, ref.width(), ref.height());
        const long diff = countDifferences(corner, ref);
        std::printf("grab %d: %ld of %d pixels differ\n", attempt, diff, ref.width() * ref.height());
        if (diff == 0) return 0;
    }
    corner.save(QString::fromLocal8Bit(argv[3]), "PNG");
    return 1;
}

// The samples of a 16-bit PCM WAV file's data chunk.
std::vector<std::int16_t> wavSamples(const Bytes& wav) {
    std::vector<std::int16_t> out;
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::uint32_t size =
            wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | std::uint32_t{wav[at + 7]} << 24;
        if (std::memcmp(&wav[at], "data", 4) == 0) {
            for (std::size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < wav.size(); i += 2)
                out.push_back(static_cast<std::int16_t>(wav[i] | wav[i + 1] << 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

int audioCheck(char** argv) {
    const std::vector<std::int16_t> trackSamples = wavSamples(readFile(argv[2]));
    const Bytes raw = readFile(argv[3]);
    const long first = std::atol(argv[4]), count = std::atol(argv[5]);
    std::vector<std::int16_t> out(raw.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);

    std::size_t lead = 0;
    while (lead < out.size() && out[lead] == 0) ++lead;
    long same = 0;
    while (lead + same < out.size() && first + same < static_cast<long>(trackSamples.size()) &&
           out[lead + same] == trackSamples[first + same])
        ++same;
    std::size_t loud = 0;  // non-silent samples after the run: a jump, a repeat, a glitch
    for (std::size_t i = lead + static_cast<std::size_t>(same); i < out.size(); ++i) loud += out[i] != 0;
    std::printf(
        "sound output: %zu samples: %zu silent, %ld equal to the track from sample %ld, then %zu more "
        "(%zu not silent)\n",
        out.size(), lead, same, first, out.size() - lead - static_cast<std::size_t>(same), loud);
    if (same >= count && loud == 0) return 0;
    if (lead < out.size())
        std::printf("the first sound sample is %d; the track has that value from sample %ld on\n", out[lead],
                    (out[lead] - 1L) * 3);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "fixture" && argc == 7)
        return fixture(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atol(argv[6]));
    if (command == "grab-compare" && argc == 4) return grabCompare(argc, argv);
    if (command == "audio-check" && argc == 6) return audioCheck(argv);
    std::fprintf(stderr,
                 "usage: e2e_helper fixture DIR FRAMES WIDTH HEIGHT SAMPLES\n"
                 "       e2e_helper grab-compare REF.png SHOT.png\n"
                 "       e2e_helper audio-check TRACK.wav OUTPUT.raw FIRST_SAMPLE COUNT\n");
    return 1;
}
