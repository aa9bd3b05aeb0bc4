/*
 * Carries sound from raw samples to muxed packets in stages. add() parks input in waiting_;
 * release() and end() pass the part before their time through convert() into queue_, from which
 * encodeQueued() cuts frames for send() to encode, shift and write. Input is counted at the input
 * rate, frames and packets at the encoder's. end() comes last and once, since a flushed encoder
 * takes no more frames.
 */
#include "tools/rectool/export/audio_stream.h"

#include <algorithm>
#include <new>

namespace rectool {

namespace {

const char* kFailed = "the sound encoder failed";

}  // namespace

// encoder_ is declared first, so the later initialisers can read it after the parameter has been
// moved from. A frame_size of 0 means the encoder sets no fixed size, hence the 4096.
AudioStream::AudioStream(av::CodecContextPtr encoder, Muxer& muxer, int inputRate, int channels, bool shiftByPadding)
    : encoder_(std::move(encoder)),
      muxer_(muxer),
      stream_(muxer.addStream(*encoder_)),
      inputRate_(inputRate),
      channels_(channels),
      frameSize_(encoder_->frame_size > 0 ? encoder_->frame_size : 4096),
      shift_(shiftByPadding ? encoder_->initial_padding : 0) {
    const AVSampleFormat format = encoder_->sample_fmt;
    // Input and output share one channel layout, so the resampler changes only rate and sample
    // format. Without it, queue_ takes the 16-bit input directly.
    if (format != AV_SAMPLE_FMT_S16 || encoder_->sample_rate != inputRate) {
        SwrContext* swr = nullptr;
        av::check(swr_alloc_set_opts2(&swr, &encoder_->ch_layout, format, encoder_->sample_rate, &encoder_->ch_layout,
                                      AV_SAMPLE_FMT_S16, inputRate, 0, nullptr),
                  EncodeError::Kind::Codec, "cannot set up libswresample");
        resampler_.reset(swr);
        av::check(swr_init(swr), EncodeError::Kind::Codec, "cannot set up libswresample");
    }
    queue_.reset(av_audio_fifo_alloc(format, channels, frameSize_));
    if (!queue_) throw std::bad_alloc();

    frame_->format = format;
    frame_->sample_rate = encoder_->sample_rate;
    frame_->nb_samples = frameSize_;
    av::check(av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout), EncodeError::Kind::Codec,
              "cannot make a sound frame");
    av::check(av_frame_get_buffer(frame_.get(), 0), EncodeError::Kind::Codec, "cannot make a sound frame");
}

void AudioStream::add(const std::int16_t* interleaved, std::size_t frames) {
    // Drop what is already converted before growing, so the buffer stays near
    // the samples that wait.
    if (waitingStart_ > 0 && waitingStart_ >= waiting_.size() / 2) {
        // Waiting until half is converted keeps the copying cheap: with 1000 samples held, 400
        // converted ones stay, while 500 are dropped by moving the other 500 down.
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(waitingStart_));
        waitingStart_ = 0;
    }
    waiting_.insert(waiting_.end(), interleaved, interleaved + frames * static_cast<std::size_t>(channels_));
}

void AudioStream::release(std::int64_t ms) {
    // Counted from ms 0, not from the last call, so rounding never adds up: at 44100 Hz, 20 ms is
    // 882 frames and 21 ms is 926, and the second call converts 44. A time already passed gives a
    // count of zero or less, and nothing happens.
    const std::int64_t limit = ms * inputRate_ / 1000;
    const auto available = static_cast<std::int64_t>((waiting_.size() - waitingStart_) / channels_);
    // In slices, so the converter's buffer stays small.
    std::int64_t count = std::min(available, limit - converted_);
    while (count > 0) {
        const int slice = static_cast<int>(std::min<std::int64_t>(count, 1 << 16));
        convert(waiting_.data() + waitingStart_, slice);
        waitingStart_ += static_cast<std::size_t>(slice) * static_cast<std::size_t>(channels_);
        converted_ += slice;
        count -= slice;
        encodeQueued(false);
    }
}

void AudioStream::end(std::int64_t ms) {
    // Set before release(), because send() trims the packets that come out from here on against
    // it.
    endPts_ = av_rescale_q(ms, AVRational{1, 1000}, encoder_->time_base);
    release(ms);
    waiting_.clear();
    waitingStart_ = 0;
    if (resampler_) convert(nullptr, 0);  // what the resampler still holds
    encodeQueued(true);
    send(nullptr);
}

void AudioStream::convert(const std::int16_t* samples, int frames) {
    if (!resampler_) {
        void* planes[] = {const_cast<std::int16_t*>(samples)};
        if (av_audio_fifo_write(queue_.get(), planes, frames) < frames) throw std::bad_alloc();
        return;
    }
    // An upper bound that includes what the resampler still holds. The scratch buffer is replaced
    // only when this outgrows it, and has room for at least one frame even when the bound is 0.
    const int room = swr_get_out_samples(resampler_.get(), frames);
    if (room > scratchFrames_ || scratchPlanes_.empty()) {
        const AVSampleFormat format = encoder_->sample_fmt;
        const int size = av::check(av_samples_get_buffer_size(nullptr, channels_, std::max(room, 1), format, 0),
                                   EncodeError::Kind::Codec, "cannot convert the sound");
        scratch_.reset(static_cast<std::uint8_t*>(av_malloc(static_cast<std::size_t>(size))));
        if (!scratch_) throw std::bad_alloc();
        scratchPlanes_.assign(static_cast<std::size_t>(channels_), nullptr);
        av::check(av_samples_fill_arrays(scratchPlanes_.data(), nullptr, scratch_.get(), channels_, std::max(room, 1),
                                         format, 0),
                  EncodeError::Kind::Codec, "cannot convert the sound");
        scratchFrames_ = std::max(room, 1);
    }
    const auto* in = reinterpret_cast<const std::uint8_t*>(samples);
    for (;;) {
        const int got = av::check(
            swr_convert(resampler_.get(), scratchPlanes_.data(), scratchFrames_, samples ? &in : nullptr, frames),
            EncodeError::Kind::Codec, "cannot convert the sound");
        if (av_audio_fifo_write(queue_.get(), reinterpret_cast<void**>(scratchPlanes_.data()), got) < got)
            throw std::bad_alloc();
        // A flush may take several calls; input is always taken whole.
        if (samples || got == 0) return;
    }
}

void AudioStream::encodeQueued(bool last) {
    for (;;) {
        const int queued = av_audio_fifo_size(queue_.get());
        // With a frame size of 1024 and 2500 samples queued, two frames go out and 452 samples
        // wait for more input, or leave as a short frame when `last` is set.
        if (queued == 0 || (queued < frameSize_ && !last)) return;
        // The encoder may still hold a reference to the previous frame's data; this gives the
        // frame a fresh buffer then, so the read below can't overwrite it.
        av::check(av_frame_make_writable(frame_.get()), EncodeError::Kind::Codec, "cannot make a sound frame");
        frame_->nb_samples = std::min(queued, frameSize_);
        av_audio_fifo_read(queue_.get(), reinterpret_cast<void**>(frame_->data), frame_->nb_samples);
        frame_->pts = encoded_;
        encoded_ += frame_->nb_samples;
        send(frame_.get());
    }
}

void AudioStream::send(AVFrame* frame) {
    av::encode(*encoder_, frame, *packet_, kFailed, [this](AVPacket& packet) {
        // A first packet at -312 with a shift of 312 lands on 0. With endPts_ at 47500, a shifted
        // packet at 47040 lasting 960 is shortened to 460.
        packet.pts += shift_;
        packet.dts += shift_;
        if (packet.pts >= endPts_) {  // all of it after the end: only the shift's padding
            av_packet_unref(&packet);
            return;
        }
        if (endPts_ != INT64_MAX)  // without an end the difference would overflow for primed packets
            packet.duration = std::min(packet.duration, endPts_ - packet.pts);
        muxer_.write(packet, encoder_->time_base, *stream_);
    });
}

}  // namespace rectool
