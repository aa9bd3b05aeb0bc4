// The player's sound through the real device, on SDL's disk driver: after a
// track-bar jump while playing, the sound goes on from the position of the
// frame after the key frame.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "format/writer/wav_header.h"
#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

constexpr int kRate = 8000;

// 16-bit mono samples that are never 0 and tell their place: 1 + i / 2.
std::vector<std::uint8_t> rampWav(std::size_t samples) {
    std::vector<std::uint8_t> wav = rec::pcmWavHeader(kRate, 1, 16, static_cast<std::uint32_t>(samples * 2));
    for (std::size_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::uint16_t>(1 + i / 2);
        wav.push_back(static_cast<std::uint8_t>(v));
        wav.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return wav;
}

class Sound : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        char dir[] = "/tmp/recplay-sound-test-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", (dir_ + "/out.raw").c_str(), 1);
        ::setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        PlayerTest::TearDown();
        std::system(("rm -rf '" + dir_ + "'").c_str());
        ::unsetenv("TMPDIR");
    }
    std::vector<std::int16_t> output() const {
        std::ifstream in(dir_ + "/out.raw", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }
    std::string dir_;
};

TEST_F(Sound, TrackBarJumpRestartsTheSoundAtTheFrameAfterTheKeyFrame) {
    rec::SectionOptions o = windowedOptions(100);
    o.keyFrameSpacing = 20;
    o.wav = rampWav(8 * kRate);
    realSoundDevice = true;
    open(singlePlayer(32, 24, 80, o));
    control->show();
    ASSERT_TRUE(player->core().state().hasAudio);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 150) QCoreApplication::processEvents();
    control->TrackBar1->setValue(2);  // key frame 40: the sound from frame 41, 4100 ms
    ASSERT_EQ(player->core().state().nextFrame, 41);
    t.restart();
    while (t.elapsed() < 200) QCoreApplication::processEvents();
    player->close();
    const std::vector<std::int16_t> out = output();
    // The ramp's value tells the position: after the jump the output runs on
    // from sample 4100 ms x 8 per ms.
    const std::int16_t first = static_cast<std::int16_t>(1 + (41 * 100 * kRate / 1000) / 2);
    auto at = std::find(out.begin(), out.end(), first);
    ASSERT_NE(at, out.end()) << "the sound never reached the jump's position";
    const std::size_t start = static_cast<std::size_t>(at - out.begin());
    ASSERT_GT(out.size(), start + 400);
    for (std::size_t i = 0; i < 400; ++i)
        ASSERT_EQ(out[start + i], static_cast<std::int16_t>(1 + (41 * 100 * kRate / 1000 + i) / 2)) << i;
    // And before the jump it played from the start.
    ASSERT_FALSE(out.empty());
    EXPECT_NE(std::find(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start), std::int16_t{1}),
              out.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace
