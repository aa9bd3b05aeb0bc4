// GIF: frame delays in hundredths with the rounding carried, frames too short
// to show merged into the next, and the palette: exact for few colours, close
// for many.
#include <numeric>

#include "tests/rectool/export/export_fixture.h"
#include "tests/rectool/export/media_reader.h"

namespace exporttest {
namespace {

using rectool::Container;
using rectool::EncodeSettings;
using rectool::VideoEncoder;

struct DelayCase {
    const char* name;
    int fps;
    std::vector<std::int64_t> times;
    std::int64_t end;
    std::vector<std::int64_t> delays;  // hundredths
};

void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.name;
}

class GifDelays : public ExportTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(GifDelays, FollowTheRoundedTimeline) {
    const DelayCase& c = GetParam();
    EncodeSettings s = settings(Container::Gif, 33, 21);
    s.fps = c.fps;
    {
        VideoEncoder encoder(path("out.gif"), s);
        for (std::size_t i = 0; i < c.times.size(); ++i)
            encoder.addPicture(screen(33, 21, static_cast<int>(i)), c.times[i]);
        encoder.finish(c.end);
    }
    EXPECT_EQ(videoPacketDurations(path("out.gif")), c.delays);
    EXPECT_EQ(decodeVideo(path("out.gif")).size(), c.delays.size());
}

INSTANTIATE_TEST_SUITE_P(Timelines, GifDelays,
                         ::testing::Values(
                             // 3.3, 3.3, 3.4, 3.3 hundredths: rounded ends, not rounded lengths.
                             DelayCase{"Carried", 0, {0, 33, 66, 100}, 133, {3, 4, 3, 3}},
                             // 15 ms rounds to 2: kept; 20 also rounds to 2 and replaces it.
                             DelayCase{"SameHundredth", 0, {0, 15, 20}, 100, {2, 8}},
                             // 5 and 12 ms are under two hundredths after the first: the last of them shows from 0.
                             DelayCase{"TooShortMerged", 0, {0, 5, 12, 60}, 200, {6, 14}},
                             // A last picture 1 hundredth before the end: the one before lasts instead.
                             DelayCase{"TooShortAtEnd", 0, {0, 50, 125}, 133, {5, 8}},
                             // 30 fps: pictures move to the next frame, at 1/30 s steps.
                             DelayCase{"ConstantRate", 30, {0, 10, 50, 100}, 200, {3, 4, 3, 10}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExportTest, GifOfFewColoursKeepsEveryPixel) {
    const EncodeSettings s = settings(Container::Gif, 33, 21);
    std::vector<rec::Image> pictures;
    for (int n = 0; n < 4; ++n) pictures.push_back(screen(33, 21, n));
    pictures[2].row(3)[3] = 0xFFFF00FFu;  // a colour only one picture has
    {
        VideoEncoder encoder(path("few.gif"), s);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            encoder.addPicture(pictures[i], static_cast<std::int64_t>(i) * 100);
        encoder.finish(400);
    }
    const auto decoded = decodeVideo(path("few.gif"));
    ASSERT_EQ(decoded.size(), pictures.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) EXPECT_TRUE(decoded[i].picture == pictures[i]) << "frame " << i;
}

TEST_F(ExportTest, GifOfManyColoursStaysCloseAndKeepsFlatAreas) {
    // A 4096-colour gradient beside a large flat area with dark text.
    rec::Image picture(128, 64, 0xFFF0F0F0u);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                                static_cast<std::uint32_t>(y * 4) << 8 | static_cast<std::uint32_t>((x + y) * 2);
    for (int x = 70; x < 120; x += 2) picture.row(30)[x] = 0xFF000000u;
    const EncodeSettings s = settings(Container::Gif, 128, 64);
    {
        VideoEncoder encoder(path("many.gif"), s);
        encoder.addPicture(picture, 0);
        encoder.finish(100);
    }
    const auto decoded = decodeVideo(path("many.gif"));
    ASSERT_EQ(decoded.size(), 1u);
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const std::uint32_t want = picture.at(x, y), got = decoded[0].picture.at(x, y);
            if (want == 0xFFF0F0F0u) {
                ASSERT_EQ(got, want) << "flat area at " << x << "," << y;
            }
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                                 static_cast<int>((want >> shift) & 0xFF)));
        }
    EXPECT_LE(worst, 24);
}

}  // namespace
}  // namespace exporttest
