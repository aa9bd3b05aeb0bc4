/*
 * Thins rebuilt pictures to a fixed grid of frames, so a seek can resume at the nearest earlier
 * one.
 */
#include "format/picture_cache.h"

#include <algorithm>

namespace rec {

PictureCache::PictureCache(const Section& section, std::size_t budgetBytes) {
    const std::size_t pictureBytes = std::max<std::size_t>(
        static_cast<std::size_t>(section.header.frameWidth) * static_cast<std::size_t>(section.header.frameHeight) * 4,
        1);
    const std::int64_t capacity = std::max<std::int64_t>(static_cast<std::int64_t>(budgetBytes / pictureBytes), 1);
    const std::int64_t frames = std::max(section.header.frameCount, 1);
    // Rounded up so the pictures stay within capacity: 1000 frames with room for 33 give (1000 +
    // 32) / 33 = 31.
    spacing_ = static_cast<std::int32_t>(std::max<std::int64_t>((frames + capacity - 1) / capacity, kMinSpacing));
}

bool PictureCache::wants(std::int32_t frame) const {
    return frame > 0 && frame % spacing_ == 0 && entries_.find(frame) == entries_.end();
}

void PictureCache::keep(std::int32_t frame, PictureBuilder::State state, std::size_t position) {
    if (!wants(frame)) return;
    entries_.emplace(frame, Entry{frame, std::move(state), position});
}

const PictureCache::Entry* PictureCache::nearest(std::int32_t frame) const {
    // The entry before the first one past `frame`: with 31 and 62 kept, 61 gives 31 and 30 gives
    // null.
    auto it = entries_.upper_bound(frame);
    if (it == entries_.begin()) return nullptr;
    return &std::prev(it)->second;
}

}  // namespace rec
