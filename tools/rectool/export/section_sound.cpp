/*
 * Turns a WAV in memory into 16-bit samples, brings them to the output's rate and channels, and
 * gives them out as the sound of one section. decodeWav() and convertTrack() prepare the track;
 * SoundTimeline then holds a list of spans that command() extends and render() reads. written_
 * joins the two: it moves only forward, so a command has to arrive before the samples it should
 * change are rendered.
 */
#include "tools/rectool/export/section_sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace rectool {
namespace {

// libsndfile reads the WAV from memory through these.
struct MemoryFile {
    rec::Bytes bytes;
    sf_count_t at = 0;
};

sf_count_t length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : size + offset;
    // Keeping the position within 0 and the size lets read() subtract it from the size without
    // going negative.
    f->at = std::clamp<sf_count_t>(to, 0, size);
    return f->at;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(f->bytes.size()) - f->at);
    std::memcpy(out, f->bytes.data() + f->at, static_cast<std::size_t>(n));
    f->at += n;
    return n;
}

// Fills the write slot of SF_VIRTUAL_IO; the file is opened for reading only.
sf_count_t write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t tell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
}

// A track longer than this is not decoded: 4 hours, at most 192 kHz and 8
// channels (what one section may play).
constexpr sf_count_t kMaxSeconds = 4 * 3600;

// Opens `file` with libsndfile: null with `error` set when it cannot be
// read, or is not a track the export takes.
SNDFILE* openWav(MemoryFile& file, SF_INFO& info, std::string& error) {
    // libsndfile hands the address of `file` to the callbacks until sf_close(), so the MemoryFile
    // has to outlive the handle. Both callers keep it in a local variable for that long.
    SF_VIRTUAL_IO io{length, seek, read, write, tell};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) {
        // There is no handle to ask, so null is passed to get the reason of the failed open.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    // The rate is tested first because the last test divides by it. That division drops the
    // fraction: at 48000 Hz, a track is refused from 14401 full seconds, or 691248000 frames.
    if (info.samplerate <= 0 || info.samplerate > 192000 || info.channels <= 0 || info.channels > 8 ||
        info.frames / info.samplerate > kMaxSeconds) {
        sf_close(sf);
        error = "unsupported sound: " + std::to_string(info.channels) + " channels at " +
                std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " samples";
        return nullptr;
    }
    return sf;
}

}  // namespace

std::optional<TrackFormat> wavFormat(rec::Bytes head) {
    MemoryFile file{head};
    SF_INFO info{};
    std::string error;
    SNDFILE* sf = openWav(file, info, error);
    if (!sf) return std::nullopt;
    sf_close(sf);
    return TrackFormat{info.samplerate, info.channels};
}

std::optional<PcmTrack> decodeWav(rec::Bytes wav, std::string& error) {
    MemoryFile file{wav};
    SF_INFO info{};
    SNDFILE* sf = openWav(file, info, error);
    if (!sf) return std::nullopt;
    PcmTrack t;
    t.rate = info.samplerate;
    t.channels = info.channels;
    // libsndfile counts frames here, not values, so the buffer holds 4096 times the channels, and
    // got is multiplied by them below.
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(4096 * t.channels));
    for (;;) {
        const sf_count_t got = sf_readf_short(sf, chunk.data(), 4096);
        // A read error ends the loop as the end of the track does: what was decoded until then is
        // kept.
        if (got <= 0) break;
        t.samples.insert(t.samples.end(), chunk.begin(), chunk.begin() + got * t.channels);
        // openWav() tested the length the header claims; this tests what was really decoded. A
        // track that runs over is cut here, not refused.
        if (t.frames() / t.rate > kMaxSeconds) break;
    }
    sf_close(sf);
    return t;
}

PcmTrack convertTrack(PcmTrack track, int rate, int channels) {
    if (track.rate == rate && track.channels == channels) return track;
    AVChannelLayout in{}, out{};
    av_channel_layout_default(&in, track.channels);
    av_channel_layout_default(&out, channels);
    SwrContext* swr = nullptr;
    PcmTrack result;
    result.rate = rate;
    result.channels = channels;
    const bool ready =
        swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, rate, &in, AV_SAMPLE_FMT_S16, track.rate, 0, nullptr) >= 0 &&
        swr_init(swr) >= 0;
    // In pieces, so that every count the converter takes fits its int.
    constexpr std::int64_t kPiece = 1 << 16;
    std::vector<std::int16_t> piece;
    for (std::int64_t at = 0; ready; at += kPiece) {
        // A track of 100000 frames goes in as 65536, then 34464, then 0. From there on n stays 0,
        // and the turns only empty the converter.
        const int n = static_cast<int>(std::clamp<std::int64_t>(track.frames() - at, 0, kPiece));
        // The converter may still hold samples from earlier pieces, so the room is asked for anew
        // each time and can be more than n alone would need.
        const int room = swr_get_out_samples(swr, n) + 32;
        piece.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
        auto* dst = reinterpret_cast<std::uint8_t*>(piece.data());
        const std::uint8_t* src =
            n ? reinterpret_cast<const std::uint8_t*>(track.samples.data() + at * track.channels) : nullptr;
        const int done = swr_convert(swr, &dst, room, n ? &src : nullptr, n);  // none left: drain
        // No output while there is still input is not the end, as a resampler can hold samples
        // back at first. Only together with n == 0 does it mean that nothing is left.
        if (done <= 0 && n == 0) break;
        if (done > 0) result.samples.insert(result.samples.end(), piece.begin(), piece.begin() + done * channels);
        if (done < 0) break;
    }
    swr_free(&swr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    return result;  // silence rather than noise when the converter cannot be made
}

SoundTimeline::SoundTimeline(PcmTrack track, int rate, int channels, std::int64_t startSample)
    : track_(std::move(track)), rate_(rate), channels_(channels), start_(startSample), written_(startSample) {
    // A silent span from the section's start, so that render() finds one in force even before the
    // first command.
    spans_.push_back({startSample, -1});
}

// At 48000 Hz with start_ at 48000, "play" at 500 ms from 2000 ms adds a span that starts at
// output sample 72000 and plays the track from sample 96000. A negative fromMs counts as 0, and
// words other than the three below change nothing.
void SoundTimeline::command(std::int64_t ms, const std::string& what, std::int64_t fromMs, double tempo) {
    const std::int64_t at = start_ + ms * rate_ / 1000;
    const std::int64_t from = what == "play" ? std::max<std::int64_t>(fromMs, 0) * rate_ / 1000 : -1;
    if (what != "play" && what != "stop" && what != "close") return;
    // A command at a time already given out takes effect from what is next.
    spans_.push_back({std::max(at, written_), from, tempo});
}

// The stretcher keeps its state between calls, so a span rendered in several parts continues
// without a break; another index starts a new one at that span's tempo and track position.
// render() has already zeroed `out`, so returning early leaves silence.
void SoundTimeline::stretched(std::size_t index, std::int64_t n, std::int16_t* out) {
    const Span& span = spans_[index];
    if (index != stretchedSpan_) {
        stretchedSpan_ = index;
        stretch_ = std::make_unique<recplatform::TimeStretch>(rate_, channels_, span.tempo);
        stretchFed_ = span.trackFrom;
    }
    constexpr std::int64_t kChunk = 4096;
    const auto ch = static_cast<std::size_t>(channels_);
    std::int64_t done = 0;
    while (done < n) {
        // Feeds the track until enough output is ready or the track is used up. finish() follows
        // the last chunk once, since stretchFed_ then ends this loop.
        while (static_cast<std::int64_t>(stretch_->ready()) < n - done && stretchFed_ < track_.frames()) {
            const std::int64_t count = std::min(kChunk, track_.frames() - stretchFed_);
            floats_.resize(static_cast<std::size_t>(count) * ch);
            for (std::size_t i = 0; i < floats_.size(); ++i)
                floats_[i] = track_.samples[static_cast<std::size_t>(stretchFed_) * ch + i] / 32768.0f;
            stretch_->put(floats_.data(), static_cast<std::size_t>(count));
            stretchFed_ += count;
            if (stretchFed_ >= track_.frames()) stretch_->finish();
        }
        floats_.resize(static_cast<std::size_t>(n - done) * ch);
        const auto got = static_cast<std::int64_t>(stretch_->take(floats_.data(), static_cast<std::size_t>(n - done)));
        if (got == 0) return;  // the track has ended: silence after it
        // Values beyond full scale are limited before the cast: 1.2 would become 39321.6, which 16
        // bits cannot hold, and is stored as 32767.
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) * ch; ++i)
            out[static_cast<std::size_t>(done) * ch + i] =
                static_cast<std::int16_t>(std::lround(std::clamp(floats_[i] * 32768.0f, -32768.0f, 32767.0f)));
        done += got;
    }
}

void SoundTimeline::render(std::int64_t until, std::vector<std::int16_t>& out) {
    while (written_ < until) {
        // The span in force at written_, and where the next one starts.
        std::size_t i = 0;
        // The last match wins, so of two commands at the same sample the later one counts. A span
        // added earlier but starting later than span i is never reached: the newer command
        // replaces it.
        for (std::size_t j = 0; j < spans_.size(); ++j)
            if (spans_[j].start <= written_) i = j;
        std::int64_t end = until;
        for (std::size_t j = i + 1; j < spans_.size(); ++j)
            if (spans_[j].start > written_) end = std::min(end, spans_[j].start);
        const Span& s = spans_[i];
        const std::int64_t n = end - written_;
        const std::size_t before = out.size();
        // The new samples start as zeros, so the branches below write only where the track has
        // sound. An empty track has 0 channels, fails their channel test and stays silent.
        out.resize(before + static_cast<std::size_t>(n * channels_), 0);
        if (s.trackFrom >= 0 && track_.channels == channels_ && s.tempo != 1) {
            stretched(i, n, out.data() + before);
        } else if (s.trackFrom >= 0 && track_.channels == channels_) {
            // The track plays on from where the span started it, until it ends.
            const std::int64_t first = s.trackFrom + (written_ - s.start);
            // A span that started at 72000 from track sample 96000 has reached 108000 when
            // written_ is 84000. If the track has 110000 frames and n is 4800, 2000 are copied and
            // the other 2800 stay silent.
            const std::int64_t available = std::clamp<std::int64_t>(track_.frames() - first, 0, n);
            if (first >= 0 && available > 0)
                std::copy_n(track_.samples.begin() + first * channels_, available * channels_,
                            out.begin() + static_cast<std::ptrdiff_t>(before));
        }
        written_ = end;
    }
}

}  // namespace rectool
