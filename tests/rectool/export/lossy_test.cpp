// MP4 and WebM: the codecs each container gets, the length, the chapters with
// their UTF-8 titles, the sound's length, and colours a player shows right.
#include <cmath>

#include "tests/rectool/export/export_fixture.h"
#include "tests/rectool/export/media_reader.h"

namespace exporttest {
namespace {

using rectool::EncodeSettings;
using rectool::VideoEncoder;

struct LossyCase {
    const char* file;
    const char* videoCodec;
    const char* audioCodec;
    int width, height;                // the pictures'
    int decodedWidth, decodedHeight;  // the stream's
};

void PrintTo(const LossyCase& c, std::ostream* os) {
    *os << c.file;
}

class LossyExport : public ExportTest, public ::testing::WithParamInterface<LossyCase> {};

int channelError(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst =
            std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

TEST_P(LossyExport, StreamsLengthChaptersAndColours) {
    const LossyCase& c = GetParam();
    constexpr int kRate = 44100;
    const std::int64_t end = 1500;
    const EncodeSettings s = withSound(settings(*rectool::containerForPath(c.file), c.width, c.height), kRate, 1);
    const std::vector<Chapter> chapters = {{0, 700, "第一节"}, {700, 1500, "第二节 ✓"}};
    const auto samples = sound(kRate, 1);  // a second: the video lasts longer
    {
        VideoEncoder encoder(path(c.file), s);
        for (const auto& ch : chapters) encoder.addChapter(ch.startMs, ch.endMs, ch.title);
        encoder.addPicture(blocks(c.width, c.height), 0);
        // Chapters are named before the first picture; their times may move until finish().
        EXPECT_THROW(encoder.addChapter(1000, 1500, "late"), std::logic_error);
        encoder.addAudio(samples.data(), kRate / 2);
        encoder.addPicture(screen(c.width, c.height, 1), 500);
        encoder.addPicture(blocks(c.width, c.height), 1000);
        encoder.addAudio(samples.data() + kRate / 2, kRate / 2);
        encoder.finish(end);
    }

    const Probe p = probe(path(c.file));
    EXPECT_EQ(p.videoCodec, c.videoCodec);
    EXPECT_EQ(p.audioCodec, c.audioCodec);
    EXPECT_EQ(p.width, c.decodedWidth);
    EXPECT_EQ(p.height, c.decodedHeight);
    EXPECT_NEAR(p.durationMs, end, 1);  // the last picture lasts until the end
    EXPECT_EQ(p.chapters, chapters);

    const auto pictures = decodeVideo(path(c.file));
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].ptsMs, 0);  // the sound's priming moves no stream
    EXPECT_EQ(pictures[1].ptsMs, 500);
    EXPECT_EQ(pictures[2].ptsMs, 1000);
    // Block centres, away from chroma bleeding at the edges; the padding repeats the edge.
    const rec::Image& shown = pictures[2].picture;
    const rec::Image expected = blocks(c.width, c.height);
    for (int y = 2; y < c.height - 2; y += 4)
        for (int x = 0; x < c.width; ++x) {
            const int bw = c.width / 6;
            if (x % bw < 2 || x % bw >= bw - 2 || x >= bw * 6) continue;
            ASSERT_LE(channelError(shown.at(x, y), expected.at(x, y)), 8) << "at " << x << "," << y;
        }
    for (int y = 0; y < c.decodedHeight; ++y)
        for (int x = c.width; x < c.decodedWidth; ++x)
            EXPECT_LE(channelError(shown.at(x, y), shown.at(c.width - 1, y)), 8);

    // All the sound, give or take the codec's priming; nothing added after it.
    const double audioMs = static_cast<double>(decodeAudio(path(c.file)).size()) * 1000.0 / p.audioRate;
    EXPECT_NEAR(audioMs, 1000, 25);
}

INSTANTIATE_TEST_SUITE_P(Containers, LossyExport,
                         ::testing::Values(LossyCase{"out.mp4", "h264", "aac", 96, 48, 96, 48},
                                           LossyCase{"odd.mp4", "h264", "aac", 97, 49, 98, 50},
                                           LossyCase{"out.webm", "vp9", "opus", 96, 48, 96, 48},
                                           LossyCase{"odd.webm", "vp9", "opus", 97, 49, 97, 49}),
                         [](const auto& p) {
                             std::string name = p.param.file;
                             name[name.find('.')] = '_';
                             return name;
                         });

}  // namespace
}  // namespace exporttest
