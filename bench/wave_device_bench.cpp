// The sound device with tracks of a minute and of an hour (16-bit mono,
// 22050 Hz): the time from open to the first sample of the track handed to SDL,
// and the memory held while the track plays. Both should not depend on the
// track's length, since the device reads the file as it plays.
//
// SDL's disk driver writes into a pipe that a thread of ours drains, so the
// first sample is seen as soon as SDL passes it on. Needs no sound card.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "format/writer/wav_header.h"
#include "platform/wave_device.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;

// Writes a WAV of a tone that never reaches zero, a second's worth at a time.
void writeWav(const fs::path& path, std::int64_t seconds) {
    const auto dataBytes = static_cast<std::uint32_t>(seconds * kRate * 2);
    const std::vector<std::uint8_t> header = rec::pcmWavHeader(kRate, 1, 16, dataBytes);

    std::vector<std::int16_t> second(kRate);
    for (int i = 0; i < kRate; ++i)
        second[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(6000 + 4000 * std::sin(2 * std::numbers::pi * 441 * i / kRate));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), 44);
    for (std::int64_t s = 0; s < seconds; ++s)
        out.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size() * 2));
}

// Drains the pipe SDL writes to; notes when the first sound comes after arm().
class Drain {
public:
    explicit Drain(const fs::path& fifo) {
        fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_ = std::thread([this] { run(); });
    }
    ~Drain() {
        done_ = true;
        thread_.join();
        ::close(fd_);
    }
    void arm() {
        firstSound_ = Clock::time_point{};
        armed_ = true;
    }
    Clock::time_point waitForSound() const {
        while (armed_) std::this_thread::yield();
        return firstSound_;
    }
    std::uint64_t bytes() const { return bytes_; }
    // Returns once the pipe has been found empty after the call: what a closed
    // device wrote is gone.
    void waitUntilEmpty() const {
        const std::uint64_t seen = emptyReads_;
        while (emptyReads_ < seen + 2) std::this_thread::yield();
    }

private:
    void run() {
        std::vector<std::uint8_t> buf(1 << 16);
        while (!done_) {
            const ssize_t n = ::read(fd_, buf.data(), buf.size());
            if (n <= 0) {
                ++emptyReads_;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                continue;
            }
            bytes_ += static_cast<std::uint64_t>(n);
            if (armed_) {
                for (ssize_t i = 0; i < n; ++i)
                    if (buf[static_cast<std::size_t>(i)] != 0) {
                        firstSound_ = Clock::now();
                        armed_ = false;
                        break;
                    }
            }
        }
    }

    int fd_;
    std::thread thread_;
    std::atomic<bool> done_{false}, armed_{false};
    std::atomic<std::uint64_t> bytes_{0}, emptyReads_{0};
    Clock::time_point firstSound_{};  // written before armed_ is cleared
};

std::int64_t residentKb() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct Setup {
    Setup() {
        std::string pattern = (fs::temp_directory_path() / "wave-device-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        writeWav(dir / "minute.wav", 60);
        writeWav(dir / "hour.wav", 3600);
        const fs::path fifo = dir / "output";
        if (::mkfifo(fifo.c_str(), 0600) != 0) std::abort();
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "0", 1);
        drain = std::make_unique<Drain>(fifo);
    }
    ~Setup() {
        drain.reset();
        fs::remove_all(dir);
    }
    fs::path track(std::int64_t minutes) const { return dir / (minutes == 60 ? "hour.wav" : "minute.wav"); }

    fs::path dir;
    std::unique_ptr<Drain> drain;
};

Setup& setup() {
    static Setup s;
    return s;
}

// range(0): the track's length in minutes. The manual time is from open to the
// first sample; closing (SDL lets the output drain for two periods) is not timed.
void BM_OpenToFirstSample(benchmark::State& state) {
    const fs::path track = setup().track(state.range(0));
    auto device = recplatform::makeSdlWaveDevice();
    double openSeconds = 0;
    for (auto _ : state) {
        setup().drain->arm();
        const Clock::time_point start = Clock::now();
        if (device->open(track) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        const Clock::time_point opened = Clock::now();
        device->play(0, 1);
        const Clock::time_point sound = setup().drain->waitForSound();
        state.SetIterationTime(std::chrono::duration<double>(sound - start).count());
        openSeconds += std::chrono::duration<double>(opened - start).count();
        device->close(false);
        setup().drain->waitUntilEmpty();
    }
    state.counters["open_us"] = benchmark::Counter(openSeconds * 1e6 / static_cast<double>(state.iterations()));
}

// range(0): the track's length in minutes. Plays well into the track, faster
// than real time, and reports the growth of the resident set at its largest.
void BM_MemoryWhilePlaying(benchmark::State& state) {
    const fs::path track = setup().track(state.range(0));
    const std::uint64_t toPlay =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(state.range(0)) * 60 * kRate * 2, std::uint64_t{100} << 20);
    {  // SDL's libraries and the first buffers are loaded once, not counted
        auto warm = recplatform::makeSdlWaveDevice();
        warm->open(setup().track(1));
        warm->close(false);
        setup().drain->waitUntilEmpty();
    }
    std::int64_t peak = 0, before = 0;
    std::uint64_t played = 0;
    for (auto _ : state) {
        before = residentKb();
        auto device = recplatform::makeSdlWaveDevice();
        device->open(track);
        const std::uint64_t start = setup().drain->bytes();
        device->play(0, 1);
        while ((played = setup().drain->bytes() - start) < toPlay) {
            peak = std::max(peak, residentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        peak = std::max(peak, residentKb());
        device->close(false);
        setup().drain->waitUntilEmpty();
    }
    state.counters["rss_kb"] = benchmark::Counter(static_cast<double>(peak));
    state.counters["rss_growth_kb"] = benchmark::Counter(static_cast<double>(peak - before));
    state.counters["output_min"] = benchmark::Counter(static_cast<double>(played) / (kRate * 2 * 60));
}

BENCHMARK(BM_OpenToFirstSample)->Arg(1)->Arg(60)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryWhilePlaying)->Arg(1)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setup();  // the tracks are written before anything is timed
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
