// The sound device through SDL's disk driver, which writes what the device
// plays to a file, compared byte for byte with what libsndfile decodes from the
// track. The tones are written with libsndfile too, so no other tool is needed.
#include "platform/wave_device.h"

#include "tests/support/tone_analysis.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace recplatform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The sample type the device hands to SDL: what keeps every decoded sample.
enum class Out { S16, S32, F32 };

// Frames of samples laid out as the device outputs them.
struct Pcm {
    std::vector<std::uint8_t> bytes;
    std::size_t frameBytes = 1;

    std::size_t frames() const { return bytes.size() / frameBytes; }
    bool silent(std::size_t i) const {
        for (std::size_t b = 0; b < frameBytes; ++b)
            if (bytes[i * frameBytes + b] != 0) return false;
        return true;
    }
    bool same(std::size_t i, const Pcm& other, std::size_t j) const {
        return std::memcmp(&bytes[i * frameBytes], &other.bytes[j * frameBytes], frameBytes) == 0;
    }
    std::size_t soundingFrames(std::size_t from) const {
        std::size_t n = 0;
        for (std::size_t i = from; i < frames(); ++i) n += silent(i) ? 0 : 1;
        return n;
    }
};

// A tone that never rests at zero, so that the silence the device writes when
// it is not playing is unambiguous: two partials over an offset, different on
// each channel, so that any shift or channel swap changes the samples.
void writeTone(const fs::path& path, int format, int rate, int channels, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<double> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.35 + 0.2 * std::sin(2 * std::numbers::pi * (441.7 + 150 * c) * t) +
                0.1 * std::sin(2 * std::numbers::pi * 1234.5 * t + c);
    }
    EXPECT_EQ(sf_writef_double(file, samples.data(), static_cast<sf_count_t>(frames)), static_cast<sf_count_t>(frames));
    sf_close(file);
}

Pcm decode(const fs::path& path, Out out) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return {};
    Pcm pcm;
    pcm.frameBytes = static_cast<std::size_t>(info.channels) * (out == Out::S16 ? 2 : 4);
    pcm.bytes.resize(static_cast<std::size_t>(info.frames) * pcm.frameBytes);
    sf_count_t got = 0;
    switch (out) {
    case Out::S16: got = sf_readf_short(file, reinterpret_cast<short*>(pcm.bytes.data()), info.frames); break;
    case Out::S32: got = sf_readf_int(file, reinterpret_cast<int*>(pcm.bytes.data()), info.frames); break;
    case Out::F32: got = sf_readf_float(file, reinterpret_cast<float*>(pcm.bytes.data()), info.frames); break;
    }
    EXPECT_EQ(got, info.frames);
    sf_close(file);
    return pcm;
}

// The disk driver's output file, read as it grows.
class Output {
public:
    Output(fs::path path, std::size_t frameBytes) : path_(std::move(path)) { pcm_.frameBytes = frameBytes; }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Reads what has been written since the last call.
    void update() {
        if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        std::uint8_t buf[65536];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) pcm_.bytes.insert(pcm_.bytes.end(), buf, buf + n);
        for (; counted_ < pcm_.frames(); ++counted_) sounding_ += pcm_.silent(counted_) ? 0 : 1;
    }

    // Polls until `done` holds; false when it still does not after a while.
    bool waitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            update();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    bool waitForBytes(std::size_t n) {
        return waitUntil([&] { return bytes() >= n; });
    }
    bool waitForSound(std::size_t frames) {
        return waitUntil([&] { return sounding_ >= frames; });
    }

    std::size_t bytes() const { return pcm_.bytes.size(); }
    std::size_t soundingFrames() const { return sounding_; }
    const Pcm& pcm() const { return pcm_; }

private:
    fs::path path_;
    int fd_ = -1;
    Pcm pcm_;
    std::size_t counted_ = 0, sounding_ = 0;
};

// Where a stretch of the track appears in the output.
struct Stretch {
    std::size_t at = 0;         // output frame it starts at
    std::size_t trackFrom = 0;  // track frame it starts with
    std::size_t length = 0;     // frames of output and track that agree
};

// The track from frame `from`, expected as the first sound in the output at or
// after output frame `searchFrom`. A track frame of exact zeros cannot be told
// from silence, so the match starts at the first track frame that sounds.
Stretch findStretch(const Pcm& out, const Pcm& track, std::size_t from, std::size_t searchFrom) {
    Stretch r;
    r.trackFrom = from;
    while (r.trackFrom < track.frames() && track.silent(r.trackFrom)) ++r.trackFrom;
    r.at = searchFrom;
    while (r.at < out.frames() && out.silent(r.at)) ++r.at;
    while (r.at + r.length < out.frames() && r.trackFrom + r.length < track.frames() &&
           out.same(r.at + r.length, track, r.trackFrom + r.length))
        ++r.length;
    return r;
}

// For messages: the track frame the output at `at` actually comes from.
std::string whereFrom(const Pcm& out, std::size_t at, const Pcm& track) {
    const std::size_t window = 32;
    if (at + window > out.frames()) return "too little output to tell where it comes from";
    for (std::size_t j = 0; j + window <= track.frames(); ++j) {
        std::size_t k = 0;
        while (k < window && out.same(at + k, track, j + k)) ++k;
        if (k == window) return "the output there is the track from frame " + std::to_string(j);
    }
    return "the output there is not in the track";
}

// Expects the output from `searchFrom` on to begin with the track from frame
// `from` to its end; returns the output frame after it.
std::size_t expectTrackToEnd(const Pcm& out, const Pcm& track, std::size_t from, std::size_t searchFrom) {
    const Stretch r = findStretch(out, track, from, searchFrom);
    EXPECT_EQ(r.trackFrom + r.length, track.frames())
        << "expected track frames " << from << " to " << track.frames() << " from output frame " << r.at << "; "
        << r.length << " frames agree, " << whereFrom(out, r.at, track);
    return r.at + r.length;
}

void expectSilentFrom(const Pcm& out, std::size_t from) {
    std::size_t sounding = 0;
    for (std::size_t i = from; i < out.frames(); ++i) sounding += out.silent(i) ? 0 : 1;
    EXPECT_EQ(sounding, 0u) << "sound in the output after frame " << from;
}

constexpr std::size_t frameAt(std::int64_t ms, int rate) {
    return static_cast<std::size_t>(ms * rate / 1000);
}

// SDL's disk driver writes to a file of the test's own; with a delay of 1 ms a
// period it runs some tens of times faster than real time.
class WaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wave-device-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIODELAY", "1", 1);
        useOutput("out.raw");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Where the next device opened writes its output.
    fs::path useOutput(const std::string& name) {
        output_ = dir_ / name;
        ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        return output_;
    }

    fs::path dir_, output_;
};

struct Coding {
    const char* name;
    int format;
    int rate;
    int channels;
    Out out;
};

void PrintTo(const Coding& c, std::ostream* os) {
    *os << c.name;
}

class CodingTest : public WaveDeviceTest, public ::testing::WithParamInterface<Coding> {};

// From one position to the end, where the device stops by itself; then, still
// open, from an earlier position to the end again.
TEST_P(CodingTest, PlaysFromTheSampleOfThePosition) {
    const Coding& c = GetParam();
    const fs::path wav = dir_ / "tone.wav";
    ASSERT_NO_FATAL_FAILURE(writeTone(wav, c.format, c.rate, c.channels, 0.25));
    const Pcm track = decode(wav, c.out);
    ASSERT_GT(track.frames(), frameAt(200, c.rate));

    std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();
    ASSERT_EQ(device->open(wav), 0);
    Output out(output_, track.frameBytes);
    constexpr std::int64_t kFirstMs = 137, kSecondMs = 41;  // neither a whole number of frames
    const std::size_t first = frameAt(kFirstMs, c.rate), second = frameAt(kSecondMs, c.rate);

    ASSERT_EQ(device->play(kFirstMs, 1), 0);
    ASSERT_TRUE(out.waitForSound(track.soundingFrames(first)));
    ASSERT_TRUE(out.waitForBytes(out.bytes() + 16384));  // stopped by itself: silence
    EXPECT_TRUE(device->isOpen());
    ASSERT_EQ(device->play(kSecondMs, 1), 0);
    ASSERT_TRUE(out.waitForSound(track.soundingFrames(first) + track.soundingFrames(second)));
    ASSERT_TRUE(out.waitForBytes(out.bytes() + 16384));
    EXPECT_EQ(device->close(true), 0);
    out.update();  // closing flushes the driver's file

    const std::size_t afterFirst = expectTrackToEnd(out.pcm(), track, first, 0);
    const std::size_t afterSecond = expectTrackToEnd(out.pcm(), track, second, afterFirst);
    expectSilentFrom(out.pcm(), afterSecond);
}

INSTANTIATE_TEST_SUITE_P(Wav, CodingTest,
                         ::testing::Values(Coding{"U8_8k_Mono", SF_FORMAT_PCM_U8, 8000, 1, Out::S16},
                                           Coding{"U8_11k_Stereo", SF_FORMAT_PCM_U8, 11025, 2, Out::S16},
                                           Coding{"S16_16k_Mono", SF_FORMAT_PCM_16, 16000, 1, Out::S16},
                                           Coding{"S16_22k_Stereo", SF_FORMAT_PCM_16, 22050, 2, Out::S16},
                                           Coding{"S16_44k_Stereo", SF_FORMAT_PCM_16, 44100, 2, Out::S16},
                                           Coding{"S16_48k_Mono", SF_FORMAT_PCM_16, 48000, 1, Out::S16},
                                           Coding{"ImaAdpcm_22k_Mono", SF_FORMAT_IMA_ADPCM, 22050, 1, Out::S16},
                                           Coding{"ImaAdpcm_44k_Stereo", SF_FORMAT_IMA_ADPCM, 44100, 2, Out::S16},
                                           Coding{"MsAdpcm_11k_Stereo", SF_FORMAT_MS_ADPCM, 11025, 2, Out::S16},
                                           Coding{"MuLaw_8k_Mono", SF_FORMAT_ULAW, 8000, 1, Out::S16},
                                           Coding{"ALaw_8k_Stereo", SF_FORMAT_ALAW, 8000, 2, Out::S16},
                                           Coding{"Gsm610_8k_Mono", SF_FORMAT_GSM610, 8000, 1, Out::S16},
                                           Coding{"S24_48k_Stereo", SF_FORMAT_PCM_24, 48000, 2, Out::S32},
                                           Coding{"S32_32k_Mono", SF_FORMAT_PCM_32, 32000, 1, Out::S32},
                                           Coding{"Float_44k_Stereo", SF_FORMAT_FLOAT, 44100, 2, Out::F32}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WaveDeviceTest, StopStopsAndTheNextPlayStartsWhereItIsTold) {
    const fs::path wav = dir_ / "long.wav";
    ASSERT_NO_FATAL_FAILURE(writeTone(wav, SF_FORMAT_PCM_16, 8000, 1, 60));
    const Pcm track = decode(wav, Out::S16);
    std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();
    ASSERT_EQ(device->open(wav), 0);
    Output out(output_, track.frameBytes);

    ASSERT_EQ(device->play(20000, 1), 0);
    ASSERT_TRUE(out.waitForSound(2000));
    ASSERT_EQ(device->stop(), 0);
    out.update();
    const std::size_t atStop = out.bytes();
    // Stopped, the disk driver goes on writing silence: long enough to show
    // that the track did not go on.
    const std::size_t gap = 65536;
    ASSERT_TRUE(out.waitForBytes(atStop + gap));
    const std::size_t soundBefore = out.soundingFrames();
    ASSERT_EQ(device->play(1001, 1), 0);
    ASSERT_TRUE(out.waitForSound(soundBefore + 2000));
    ASSERT_EQ(device->stop(), 0);
    EXPECT_EQ(device->close(false), 0);
    out.update();

    const Stretch first = findStretch(out.pcm(), track, frameAt(20000, 8000), 0);
    EXPECT_GE(first.length, 2000u) << whereFrom(out.pcm(), first.at, track);
    // What SDL held when stop returned (a period, and the driver's stdio
    // buffer) may still come out; nothing after it.
    EXPECT_LE((first.at + first.length) * track.frameBytes, atStop + 16384);

    const Stretch second = findStretch(out.pcm(), track, frameAt(1001, 8000), first.at + first.length);
    EXPECT_GE(second.at * track.frameBytes, atStop + gap);
    EXPECT_GE(second.length, 2000u) << whereFrom(out.pcm(), second.at, track);
    expectSilentFrom(out.pcm(), second.at + second.length);
}

// GSM 6.10 in WAV cannot seek: the device decodes up to the position, from the
// start when it lies behind what was kept of the last seconds played.
TEST_F(WaveDeviceTest, ATrackThatCannotSeekStillStartsAtTheSample) {
    const fs::path wav = dir_ / "gsm.wav";
    ASSERT_NO_FATAL_FAILURE(writeTone(wav, SF_FORMAT_GSM610, 8000, 1, 8));
    const Pcm track = decode(wav, Out::S16);
    std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();
    ASSERT_EQ(device->open(wav), 0);
    Output out(output_, track.frameBytes);

    // Forward from the start, back a little, back a long way, forward again.
    const std::int64_t positions[] = {5003, 4871, 1009, 6007};
    for (const std::int64_t ms : positions) {
        const std::size_t before = out.soundingFrames();
        ASSERT_EQ(device->play(ms, 1), 0);
        ASSERT_TRUE(out.waitForSound(before + 2000));
        ASSERT_EQ(device->stop(), 0);
        out.update();
        ASSERT_TRUE(out.waitForBytes(out.bytes() + 16384));
    }
    EXPECT_EQ(device->close(true), 0);
    out.update();

    std::size_t searchFrom = 0;
    for (const std::int64_t ms : positions) {
        const Stretch s = findStretch(out.pcm(), track, frameAt(ms, 8000), searchFrom);
        EXPECT_GE(s.length, 2000u) << "from " << ms << " ms: " << whereFrom(out.pcm(), s.at, track);
        searchFrom = s.at + s.length;
    }
    expectSilentFrom(out.pcm(), searchFrom);
}

TEST_F(WaveDeviceTest, APlayPastTheEndIsSilentAndTheDeviceStillAnswers) {
    const fs::path wav = dir_ / "second.wav";
    ASSERT_NO_FATAL_FAILURE(writeTone(wav, SF_FORMAT_PCM_16, 8000, 1, 1.0));
    const Pcm track = decode(wav, Out::S16);
    std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();
    ASSERT_EQ(device->open(wav), 0);
    Output out(output_, track.frameBytes);

    // The end exactly, past it, a position whose frame wraps to 704 in 32-bit
    // arithmetic, one that overflows any product, and a negative one. Each is
    // given time to sound, though none may.
    for (const std::int64_t ms : {std::int64_t{1000}, std::int64_t{1500}, std::int64_t{536871},
                                  std::numeric_limits<std::int64_t>::max(), std::int64_t{-1}}) {
        EXPECT_EQ(device->play(ms, 1), 0) << ms;
        ASSERT_TRUE(out.waitForBytes(out.bytes() + 8192));
        EXPECT_EQ(out.soundingFrames(), 0u) << ms;
    }

    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(device->stop(), 0);
    ASSERT_EQ(device->play(500, 1), 0);
    ASSERT_TRUE(out.waitForSound(track.soundingFrames(frameAt(500, 8000))));
    EXPECT_EQ(device->close(true), 0);
    out.update();
    expectSilentFrom(out.pcm(), expectTrackToEnd(out.pcm(), track, frameAt(500, 8000), 0));
}

TEST_F(WaveDeviceTest, AFileThatCannotBeReadFailsAtOpen) {
    const fs::path good = dir_ / "good.wav";
    ASSERT_NO_FATAL_FAILURE(writeTone(good, SF_FORMAT_PCM_16, 8000, 1, 0.1));
    std::string header(64, '\0');
    std::ifstream(good, std::ios::binary).read(header.data(), 64);

    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.wav", ""},
        {"text.wav", "not a sound file at all, just words\n"},
        {"header.wav", header.substr(0, 30)},  // cut inside the format chunk
    };
    std::vector<fs::path> paths = {dir_ / "missing.wav", dir_};
    for (const auto& [name, content] : files) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
        paths.push_back(dir_ / name);
    }

    std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.filename().string());
        ASSERT_EQ(device->open(good), 0);
        EXPECT_NE(device->open(path), 0);  // and the good one is closed
        EXPECT_FALSE(device->isOpen());
        EXPECT_NE(device->play(0, 1), 0);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

TEST_F(WaveDeviceTest, WithoutAnOutputOpenFailsAndNothingBreaks) {
    const fs::path wav = dir_ / "tone.wav";
    ASSERT_NO_FATAL_FAILURE(writeTone(wav, SF_FORMAT_PCM_16, 8000, 1, 0.1));
    std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();

    ::setenv("SDL_AUDIODRIVER", "dummy-does-not-exist", 1);
    EXPECT_NE(device->open(wav), 0);
    EXPECT_FALSE(device->isOpen());
    EXPECT_NE(device->play(0, 1), 0);
    EXPECT_NE(device->stop(), 0);
    EXPECT_NE(device->close(true), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    ::setenv("SDL_AUDIODRIVER", "disk", 1);  // an output that comes later is taken up
    EXPECT_EQ(device->open(wav), 0);
    EXPECT_EQ(device->close(true), 0);
}

// Each open device holds SDL's audio subsystem; closing in any way, while
// playing or not, lets it go, and never while another device still plays.
TEST_F(WaveDeviceTest, OpeningAndClosingKeepSdlsReferencesRight) {
    const fs::path wav = dir_ / "tone.wav";
    ASSERT_NO_FATAL_FAILURE(writeTone(wav, SF_FORMAT_PCM_16, 8000, 1, 0.5));
    const Pcm track = decode(wav, Out::S16);

    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();
        ASSERT_EQ(device->open(wav), 0);
        if (i % 4 == 1) {
            ASSERT_EQ(device->open(wav), 0);  // open again while open
        }
        if (i % 2 == 0) {
            EXPECT_EQ(device->play(10 * i, 1), 0);
        }
        if (i % 3 == 0) std::this_thread::sleep_for(2ms);
        if (i % 4 != 3) {
            EXPECT_EQ(device->close(i % 2 == 0), 0);  // else the destructor closes
        }
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    std::unique_ptr<WaveDevice> a = makeSdlWaveDevice(), b = makeSdlWaveDevice();
    useOutput("a.raw");
    ASSERT_EQ(a->open(wav), 0);
    const fs::path bOutput = useOutput("b.raw");
    ASSERT_EQ(b->open(wav), 0);
    ASSERT_EQ(a->play(0, 1), 0);
    EXPECT_EQ(a->close(true), 0);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    Output out(bOutput, track.frameBytes);
    ASSERT_EQ(b->play(250, 1), 0);
    ASSERT_TRUE(out.waitForSound(track.soundingFrames(frameAt(250, 8000))));
    EXPECT_EQ(b->close(true), 0);
    out.update();
    expectTrackToEnd(out.pcm(), track, frameAt(250, 8000), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
}  // namespace recplatform

namespace recplatform {
namespace {

// Faster or slower with the pitch kept: a 440 Hz tone played at 1.5 and 0.75
// stays at 440 Hz, lasts 1 / tempo as long, and starts where playing from 0
// puts it, 1 / tempo as far from the start: the sound keeps to the pictures.
TEST_F(WaveDeviceTest, PlaysFasterOrSlowerWithThePitchKept) {
    constexpr int kRate = 22050;
    const fs::path wav = dir_ / "tone440.wav";
    {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        const std::vector<std::int16_t> s = rec::testing::toneSamples(kRate, 0.5, 2.0, true);
        sf_writef_short(file, s.data(), static_cast<sf_count_t>(s.size()));
        sf_close(file);
    }
    for (double tempo : {1.5, 0.75}) {
        SCOPED_TRACE(tempo);
        const fs::path raw = useOutput("tempo" + std::to_string(tempo) + ".raw");
        std::unique_ptr<WaveDevice> device = makeSdlWaveDevice();
        ASSERT_EQ(device->open(wav), 0);
        Output out(raw, 2);
        out.update();
        const std::size_t atPlay = out.pcm().frames();
        ASSERT_EQ(device->play(0, tempo), 0);
        const auto wanted = static_cast<std::size_t>((3.5 / tempo + 0.5) * kRate);
        ASSERT_TRUE(out.waitUntil([&] { return out.pcm().frames() >= atPlay + wanted; }));
        device->close(true);
        out.update();

        rec::testing::Sound sound{{}, kRate};
        for (std::size_t i = 0; i < out.pcm().frames(); ++i) {
            std::int16_t v;
            std::memcpy(&v, &out.pcm().bytes[i * 2], 2);
            sound.samples.push_back(static_cast<float>(v) / 32768.0f);
        }
        // The track's first sample is its loud mark: how long the device took
        // to start after play depends on the machine's load, and is only
        // printed; that playing started there is held by where the tone falls
        // after it.
        const std::size_t start = rec::testing::firstLoud(sound, atPlay);
        const std::size_t toneOn = rec::testing::firstLoud(sound, start + static_cast<std::size_t>(0.1 * kRate));
        const std::size_t toneOff = rec::testing::lastLoud(sound);
        EXPECT_NEAR(sound.seconds(toneOn - start), 0.5 / tempo, 0.04);
        EXPECT_NEAR(sound.seconds(toneOff - start), 2.5 / tempo, 0.04);
        const std::size_t middle = (toneOn + toneOff) / 2;
        const double pitch = rec::testing::dominantFrequency(sound, middle - kRate / 4, kRate / 2);
        EXPECT_NEAR(pitch, 440, 3);
        std::printf(
            "  tempo %g: the first sample %.1f ms after play, the tone from %.3f s to %.3f s (%.3f, %.3f), %.0f Hz\n",
            tempo, 1000 * sound.seconds(start - atPlay), sound.seconds(toneOn - start), sound.seconds(toneOff - start),
            0.5 / tempo, 2.5 / tempo, pitch);
    }
}

}  // namespace
}  // namespace recplatform
