// The sound device on SDL2 and libsndfile. SDL's callback reads the file as it
// plays, so a track of an hour costs no more memory or opening time than a
// second's. At another tempo than 1 the samples pass through a time stretch
// (time_stretch.h) on their way, as floats.
//
// Sharing with SDL's thread: the callback touches the file and the play state
// only while `playing_` is set, and `playing_` changes only under SDL's device
// lock. The user-interface thread clears it (under the lock) before it moves
// the file, and sets it again when the file stands where playing starts.
#include <SDL.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/time_stretch.h"
#include "platform/wave_device.h"

namespace recplatform {
namespace {

// Results. The player tells only zero from non-zero; the values help a reader
// of a trace.
enum : int { kOk = 0, kNotOpen = 1, kUnreadable = 2, kNoOutput = 3, kSeekFailed = 4 };

// The output sample type that carries every decoded sample unchanged.
struct SampleType {
    SDL_AudioFormat format;
    int bytes;
};

SampleType sampleTypeFor(int sfFormat) {
    switch (sfFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_24:
    case SF_FORMAT_G723_40:
    case SF_FORMAT_DWVW_12:
    case SF_FORMAT_DWVW_16:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_NMS_ADPCM_16:
    case SF_FORMAT_NMS_ADPCM_24:
    case SF_FORMAT_NMS_ADPCM_32: return {AUDIO_S16SYS, 2};
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_DWVW_24:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32: return {AUDIO_S32SYS, 4};
    default:  // float, double and the perceptual codings (MP3) decode to float
        return {AUDIO_F32SYS, 4};
    }
}

// About 46 ms a period: stop and play take effect within it, and reading the
// file in the callback has time to spare.
Uint16 periodFrames(int rate) {
    Uint16 n = 256;
    while (n < 4096 && n * 25 < rate) n = static_cast<Uint16>(n * 2);
    return n;
}

// How much of a track that cannot seek stays decoded for playing again: a
// resume goes back by about what the output had buffered when it stopped.
constexpr int kHistoryMs = 3000;

// The first frame of a play from `fromMs`: floor(fromMs x rate / 1000), empty
// when that is not inside the track. Split into seconds and milliseconds so
// that no product can overflow, however large `fromMs` is.
std::optional<sf_count_t> startFrame(std::int64_t fromMs, int rate, sf_count_t frames) {
    if (fromMs < 0) return std::nullopt;
    const std::int64_t seconds = fromMs / 1000, ms = fromMs % 1000;
    if (seconds > frames / rate) return std::nullopt;
    const sf_count_t frame = seconds * rate + ms * rate / 1000;
    if (frame >= frames) return std::nullopt;
    return frame;
}

class SdlWaveDevice final : public WaveDevice {
public:
    SdlWaveDevice() = default;
    SdlWaveDevice(const SdlWaveDevice&) = delete;
    SdlWaveDevice& operator=(const SdlWaveDevice&) = delete;
    ~SdlWaveDevice() override { close(false); }

    int open(const std::string& path) override;
    int play(std::int64_t fromMs, double tempo) override;
    int stop() override;
    int close(bool wait) override;
    bool isOpen() const override { return device_ != 0; }

private:
    static void SDLCALL callback(void* self, Uint8* out, int len);
    void fill(Uint8* out, int len);  // SDL's thread, device lock held
    // The next `frames` frames of the track as it plays: kept frames first, then
    // the file; fewer at its end.
    sf_count_t nextFrames(Uint8* out, sf_count_t frames);
    // The same through the time stretch.
    sf_count_t nextStretched(Uint8* out, sf_count_t frames);
    void setPlaying(bool playing);

    // Only while not playing (or from the callback).
    bool openFile(SF_INFO& info);
    void closeFile();
    bool moveTo(sf_count_t frame);
    sf_count_t read(Uint8* out, sf_count_t frames);
    sf_count_t readAndRemember(Uint8* out, sf_count_t frames);

    SDL_AudioDeviceID device_ = 0;
    int fd_ = -1;  // kept to read the same file again from its start
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    SampleType sample_{AUDIO_S16SYS, 2};
    std::size_t frameBytes_ = 0;
    bool playing_ = false;

    // For a file that cannot seek (GSM 6.10, for one) the only way to a frame is
    // to decode up to it, from the start when it lies behind. The last frames
    // decoded are kept so that going back a little costs nothing.
    sf_count_t filePos_ = 0;      // next frame the file gives
    sf_count_t next_ = 0;         // next frame to play: filePos_, or a kept frame before it
    std::vector<Uint8> history_;  // frame f at (f mod historyFrames_); empty when seekable
    sf_count_t historyFrames_ = 0, historyHeld_ = 0;

    // Another tempo than 1: the stretch, and room made at opening so that the
    // callback allocates nothing.
    std::unique_ptr<TimeStretch> stretch_;
    bool sourceEnded_ = false;
    std::vector<Uint8> source_;
    std::vector<float> floats_;
};

constexpr sf_count_t kStretchChunk = 1024;  // frames read at a time for the stretch
constexpr sf_count_t kStretchRoom = 16384;  // frames the callback may ask for at once

float toFloat(const Uint8* p, SDL_AudioFormat format) {
    switch (format) {
    case AUDIO_S16SYS: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<float>(v) / 32768.0f;
    }
    case AUDIO_S32SYS: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
    default: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void fromFloat(float v, Uint8* p, SDL_AudioFormat format) {
    v = std::clamp(v, -1.0f, 1.0f);
    switch (format) {
    case AUDIO_S16SYS: {
        const auto s = static_cast<std::int16_t>(std::lround(std::min(v * 32768.0f, 32767.0f)));
        std::memcpy(p, &s, 2);
        return;
    }
    case AUDIO_S32SYS: {
        const auto s = static_cast<std::int32_t>(std::llround(std::min(v * 2147483648.0, 2147483647.0)));
        std::memcpy(p, &s, 4);
        return;
    }
    default: std::memcpy(p, &v, 4);
    }
}

int SdlWaveDevice::open(const std::string& path) {
    if (isOpen()) close(true);

    // The file first: a track that cannot be read never touches SDL.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    SF_INFO info{};
    if (fd_ < 0 || !openFile(info) || info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
        closeFile();
        return kUnreadable;
    }
    // SDL's own handlers would swallow SIGINT and SIGTERM: the program has its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (info.channels > 8 || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {  // 8: SDL2's most
        closeFile();
        return kNoOutput;
    }
    info_ = info;
    sample_ = sampleTypeFor(info.format);
    frameBytes_ = static_cast<std::size_t>(sample_.bytes) * static_cast<std::size_t>(info.channels);
    playing_ = false;
    historyFrames_ = info.seekable ? 0 : std::max<sf_count_t>(1, sf_count_t{info.samplerate} * kHistoryMs / 1000);
    history_.assign(static_cast<std::size_t>(historyFrames_) * frameBytes_, 0);
    historyHeld_ = 0;
    source_.assign(static_cast<std::size_t>(kStretchChunk) * frameBytes_, 0);
    floats_.assign(static_cast<std::size_t>(kStretchRoom) * static_cast<std::size_t>(info.channels), 0);

    SDL_AudioSpec want{};
    want.freq = info.samplerate;
    want.format = sample_.format;
    want.channels = static_cast<Uint8>(info.channels);
    want.samples = periodFrames(info.samplerate);
    want.callback = &SdlWaveDevice::callback;
    want.userdata = this;
    // No allowed changes: SDL converts to whatever the output takes, so the
    // callback always delivers the file's own rate, channels and samples.
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        closeFile();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return kNoOutput;
    }
    return kOk;  // SDL opens devices paused
}

int SdlWaveDevice::play(std::int64_t fromMs, double tempo) {
    if (!isOpen()) return kNotOpen;
    setPlaying(false);
    // The callback does not run now: the stretch may be made and let go here.
    stretch_.reset();
    if (tempo != 1) stretch_ = std::make_unique<TimeStretch>(info_.samplerate, info_.channels, tempo);
    sourceEnded_ = false;
    const std::optional<sf_count_t> start = startFrame(fromMs, info_.samplerate, info_.frames);
    if (!start) {  // nothing to play: stopped, and that is success
        SDL_PauseAudioDevice(device_, 1);
        return kOk;
    }
    if (!moveTo(*start)) {
        SDL_PauseAudioDevice(device_, 1);
        return kSeekFailed;
    }
    setPlaying(true);
    SDL_PauseAudioDevice(device_, 0);
    return kOk;
}

int SdlWaveDevice::stop() {
    if (!isOpen()) return kNotOpen;
    // Under the lock: a callback that is filling a buffer finishes first, and
    // every later one sees the flag.
    setPlaying(false);
    SDL_PauseAudioDevice(device_, 1);
    return kOk;
}

int SdlWaveDevice::close(bool /*wait: closing is synchronous either way*/) {
    if (!isOpen()) return kNotOpen;
    // Closing the device ends SDL's thread, so no callback is left to read the
    // file when it is closed.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    playing_ = false;
    closeFile();
    history_ = {};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return kOk;
}

void SdlWaveDevice::setPlaying(bool playing) {
    SDL_LockAudioDevice(device_);
    playing_ = playing;
    SDL_UnlockAudioDevice(device_);
}

bool SdlWaveDevice::openFile(SF_INFO& info) {
    if (::lseek(fd_, 0, SEEK_SET) != 0) return false;
    info = SF_INFO{};
    file_ = sf_open_fd(fd_, SFM_READ, &info, SF_FALSE);
    filePos_ = next_ = 0;
    historyHeld_ = 0;
    return file_ != nullptr;
}

void SdlWaveDevice::closeFile() {
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SdlWaveDevice::moveTo(sf_count_t frame) {
    if (file_ == nullptr) return false;  // lost when reading again failed
    if (info_.seekable) {
        if (sf_seek(file_, frame, SEEK_SET) != frame) return false;
        filePos_ = next_ = frame;
        return true;
    }
    if (frame < filePos_ && filePos_ - frame <= historyHeld_) {
        next_ = frame;  // still held
        return true;
    }
    if (frame < filePos_) {
        sf_close(file_);
        SF_INFO again{};
        if (!openFile(again)) return false;
    }
    std::vector<Uint8> scratch(4096 * frameBytes_);
    while (filePos_ < frame) {
        const sf_count_t want = std::min<sf_count_t>(4096, frame - filePos_);
        if (readAndRemember(scratch.data(), want) != want) return false;
    }
    next_ = filePos_;
    return true;
}

void SDLCALL SdlWaveDevice::callback(void* self, Uint8* out, int len) {
    static_cast<SdlWaveDevice*>(self)->fill(out, len);
}

void SdlWaveDevice::fill(Uint8* out, int len) {
    const sf_count_t wanted = len / static_cast<sf_count_t>(frameBytes_);
    sf_count_t done = 0;
    if (playing_) {
        done = stretch_ ? nextStretched(out, wanted) : nextFrames(out, wanted);
        // A short read is the end of the track: the device stops by itself and
        // gives silence until the next play.
        if (done < wanted) playing_ = false;
    }
    const std::size_t written = static_cast<std::size_t>(done) * frameBytes_;
    std::memset(out + written, 0, static_cast<std::size_t>(len) - written);  // silence
}

sf_count_t SdlWaveDevice::nextFrames(Uint8* out, sf_count_t frames) {
    sf_count_t done = 0;
    while (done < frames && next_ < filePos_) {  // kept frames first
        const sf_count_t at = next_ % historyFrames_;
        const sf_count_t n = std::min({frames - done, filePos_ - next_, historyFrames_ - at});
        std::memcpy(out + done * static_cast<sf_count_t>(frameBytes_),
                    &history_[static_cast<std::size_t>(at) * frameBytes_], static_cast<std::size_t>(n) * frameBytes_);
        next_ += n;
        done += n;
    }
    if (done < frames) {
        const sf_count_t got = readAndRemember(out + done * static_cast<sf_count_t>(frameBytes_), frames - done);
        done += std::max<sf_count_t>(got, 0);
        next_ = filePos_;
    }
    return done;
}

sf_count_t SdlWaveDevice::nextStretched(Uint8* out, sf_count_t frames) {
    const auto channels = static_cast<sf_count_t>(info_.channels);
    const auto sampleBytes = static_cast<sf_count_t>(sample_.bytes);
    frames = std::min(frames, kStretchRoom);
    while (static_cast<sf_count_t>(stretch_->ready()) < frames && !sourceEnded_) {
        const sf_count_t got = nextFrames(source_.data(), kStretchChunk);
        for (sf_count_t i = 0; i < got * channels; ++i)
            floats_[static_cast<std::size_t>(i)] =
                toFloat(&source_[static_cast<std::size_t>(i * sampleBytes)], sample_.format);
        if (got > 0) stretch_->put(floats_.data(), static_cast<std::size_t>(got));
        if (got < kStretchChunk) {
            sourceEnded_ = true;
            stretch_->finish();
        }
    }
    const auto done = static_cast<sf_count_t>(stretch_->take(floats_.data(), static_cast<std::size_t>(frames)));
    for (sf_count_t i = 0; i < done * channels; ++i)
        fromFloat(floats_[static_cast<std::size_t>(i)], out + i * sampleBytes, sample_.format);
    return done;
}

sf_count_t SdlWaveDevice::readAndRemember(Uint8* out, sf_count_t frames) {
    const sf_count_t got = read(out, frames);
    if (got <= 0) return got;
    if (historyFrames_ > 0) {
        // Only the last historyFrames_ of them can be kept.
        const sf_count_t keep = std::min(got, historyFrames_);
        for (sf_count_t f = filePos_ + got - keep; f < filePos_ + got;) {
            const sf_count_t at = f % historyFrames_;
            const sf_count_t n = std::min(filePos_ + got - f, historyFrames_ - at);
            std::memcpy(&history_[static_cast<std::size_t>(at) * frameBytes_],
                        out + (f - filePos_) * static_cast<sf_count_t>(frameBytes_),
                        static_cast<std::size_t>(n) * frameBytes_);
            f += n;
        }
        historyHeld_ = std::min(historyHeld_ + got, historyFrames_);
    }
    filePos_ += got;
    return got;
}

sf_count_t SdlWaveDevice::read(Uint8* out, sf_count_t frames) {
    switch (sample_.format) {
    case AUDIO_S16SYS: return sf_readf_short(file_, reinterpret_cast<short*>(out), frames);
    case AUDIO_S32SYS: return sf_readf_int(file_, reinterpret_cast<int*>(out), frames);
    default: return sf_readf_float(file_, reinterpret_cast<float*>(out), frames);
    }
}

}  // namespace

std::unique_ptr<WaveDevice> makeSdlWaveDevice() {
    return std::make_unique<SdlWaveDevice>();
}

}  // namespace recplatform
