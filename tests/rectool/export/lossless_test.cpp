// Lossless MKV: every picture comes back bit for bit at its own millisecond,
// and the sound sample for sample from 0, cut at the end.
#include <algorithm>

#include "tests/rectool/export/export_fixture.h"
#include "tests/rectool/export/media_reader.h"

namespace exporttest {
namespace {

using rectool::Container;
using rectool::EncodeSettings;
using rectool::VideoEncoder;

class LosslessMkv : public ExportTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LosslessMkv, PicturesAndSoundComeBackExactly) {
    const auto [width, height] = GetParam();
    constexpr int kRate = 44100, kChannels = 2;
    const std::vector<std::int64_t> times = {0, 40, 41, 250, 250, 390};
    const std::int64_t end = 400;
    const auto samples = sound(kRate, kChannels);  // a second, more than the video

    EncodeSettings s = withSound(settings(Container::Mkv, width, height), kRate, kChannels);
    s.lossless = true;
    std::vector<rec::Image> shown;
    {
        VideoEncoder encoder(path("out.mkv"), s);
        // Sound in uneven pieces around the pictures, as a reader hands it out.
        std::size_t given = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            rec::Image picture = screen(width, height, static_cast<int>(i));
            picture.row(height - 1)[width - 1] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x10305);
            encoder.addPicture(picture, times[i]);
            if (i + 1 < times.size() && times[i + 1] == times[i]) continue;  // replaced by the next
            shown.push_back(picture);
            const std::size_t piece = std::min<std::size_t>(7919, kRate - given);
            encoder.addAudio(samples.data() + given * kChannels, piece);
            given += piece;
        }
        encoder.addAudio(samples.data() + given * kChannels, kRate - given);
        encoder.finish(end);
    }

    const Probe p = probe(path("out.mkv"));
    EXPECT_EQ(p.videoCodec, "ffv1");
    EXPECT_EQ(p.audioCodec, "flac");
    EXPECT_NEAR(p.durationMs, end, 1);

    const auto decoded = decodeVideo(path("out.mkv"));
    const std::vector<std::int64_t> expectedPts = {0, 40, 41, 250, 390};
    ASSERT_EQ(decoded.size(), expectedPts.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i].ptsMs, expectedPts[i]) << "frame " << i;
        EXPECT_TRUE(decoded[i].picture == shown[i]) << "frame " << i << " differs";
    }

    const auto audio = decodeAudio(path("out.mkv"));
    const std::size_t kept = static_cast<std::size_t>(end * kRate / 1000) * kChannels;
    ASSERT_EQ(audio.size(), kept);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), samples.begin()));
}

// An even size and an odd one, which 4:2:0 codecs would have to pad.
INSTANTIATE_TEST_SUITE_P(Sizes, LosslessMkv, ::testing::Values(std::pair{64, 48}, std::pair{33, 21}));

// A constant rate: frame i, at i/fps, shows the picture in force then.
TEST_F(ExportTest, ConstantRateShowsThePictureInForceAtEachFrame) {
    EncodeSettings s = settings(Container::Mkv, 33, 21);
    s.lossless = true;
    s.fps = 10;
    const rec::Image a = screen(33, 21, 0), b = screen(33, 21, 1), c = screen(33, 21, 2);
    {
        VideoEncoder encoder(path("cfr.mkv"), s);
        encoder.addPicture(a, 0);
        encoder.addPicture(b, 100);  // exactly on frame 1
        encoder.addPicture(c, 120);  // frame 2 onwards
        encoder.addPicture(a, 130);  // replaces c before any frame shows it
        encoder.addPicture(b, 420);  // after the last frame (400)
        encoder.finish(450);
    }
    const auto decoded = decodeVideo(path("cfr.mkv"));
    const std::vector<const rec::Image*> expected = {&a, &b, &a, &a, &a};
    ASSERT_EQ(decoded.size(), expected.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i].ptsMs, static_cast<std::int64_t>(i) * 100);
        EXPECT_TRUE(decoded[i].picture == *expected[i]) << "frame " << i;
    }
}

}  // namespace
}  // namespace exporttest
