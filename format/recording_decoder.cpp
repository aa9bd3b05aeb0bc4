#include "format/recording_decoder.h"

#include <string>

namespace rec {

RecordingDecoder::RecordingDecoder(Bytes file, const Section& s, PictureBuilder::MessageSink messages)
    : section_(s), reader_(file, s), builder_(s, std::move(messages)) {}

// The key frame to rebuild from, chosen as the player chooses it: the first pair
// k with frame(k) < target < frame(k + 1) or frame(k) == target, else the last
// pair. With ascending key frames that is the last key frame at or before target.
const KeyFrame& RecordingDecoder::keyFrameFor(std::int32_t target) const {
    const auto& keys = section_.keyFrames;
    if (keys.empty()) return implicitFirst_;
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        std::int64_t d = static_cast<std::int64_t>(target) - keys[k].frame;
        std::int64_t e = static_cast<std::int64_t>(keys[k + 1].frame) - target;
        if ((d > 0 && e > 0) || d == 0) return keys[k];
    }
    // Key frames that do not ascend from 0 may leave only ones after the target;
    // the first record, a whole picture, is always a start.
    return keys.back().frame <= target ? keys.back() : implicitFirst_;
}

void RecordingDecoder::startAt(std::int32_t target, const PictureCache* cache) {
    if (target < 0 || target >= section_.header.frameCount)
        throw FormatError(section_.context() + ": frame " + std::to_string(target) + " does not exist (" +
                          std::to_string(section_.header.frameCount) + " frames)");
    const KeyFrame& key = keyFrameFor(target);
    const PictureCache::Entry* kept = cache ? cache->nearest(target) : nullptr;
    if (kept && kept->frame >= key.frame) {
        builder_.restore(kept->state);
        reader_.seek(kept->position);
        frame_ = kept->frame;
        return;
    }
    decodeKeyFrame(key);
}

void RecordingDecoder::decodeKeyFrame(const KeyFrame& key) {
    reader_.seek(static_cast<std::size_t>(key.offset));
    builder_.apply(reader_.readKeyFrameRecord(key.frame));
    ++recordsApplied_;
    frame_ = key.frame;
}

void RecordingDecoder::seekTo(std::int32_t target) {
    startAt(target, nullptr);
    // Records are counted here rather than trusted from their end markers, so a
    // file with wrong markers still stops at the target.
    while (frame_ < target) step();
}

void RecordingDecoder::seekTo(std::int32_t target, PictureCache& cache,
                              const std::function<void(std::int32_t start)>& afterStep) {
    startAt(target, &cache);
    const std::int32_t start = frame_;
    while (frame_ < target) {
        step();
        if (cache.wants(frame_)) cache.keep(frame_, builder_.state(), reader_.position());
        if (afterStep) afterStep(start);
    }
}

bool RecordingDecoder::step() {
    if (frame_ + 1 >= section_.header.frameCount) return false;
    if (frame_ < 0) reader_.seekToFirstRecord();
    ++frame_;
    builder_.apply(reader_.readRecord(frame_));
    ++recordsApplied_;
    return true;
}

Result<RebuiltFrame> rebuildPicture(Bytes file, const Section& section, std::int32_t frame,
                                    PictureBuilder::MessageSink messages) {
    return catchFormatError([&]() -> RebuiltFrame {
        RecordingDecoder decoder(file, section, std::move(messages));
        decoder.seekTo(frame);
        const PictureBuilder& b = decoder.builder();
        return RebuiltFrame{b.picture(), b.hasCursor(), b.cursor(), b.cursorIcon()};
    });
}

}  // namespace rec
