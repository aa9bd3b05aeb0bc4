#pragma once
// Pictures rebuilt at some frames of a section, kept as playback and seeking
// pass them, so that showing a frame far from any key frame starts from the
// nearest kept picture before it instead of the key frame.
//
// Pictures are kept at every `spacing`-th frame. The spacing is fixed per
// section: the frame count spread over as many pictures as the memory budget
// holds (at least kMinSpacing apart), so the cache never holds more than the
// budget and a rebuild applies fewer than `spacing` records after its start.
#include <cstddef>
#include <cstdint>
#include <map>

#include "format/picture_builder.h"
#include "format/section.h"

namespace rec {

class PictureCache {
public:
    static constexpr std::size_t kDefaultBudget = 64u * 1024 * 1024;
    static constexpr std::int32_t kMinSpacing = 16;

    struct Entry {
        std::int32_t frame;
        PictureBuilder::State state;  // the picture after `frame`, with its cursor
        std::size_t position;         // where record frame + 1 starts, from the frame data start
    };

    explicit PictureCache(const Section& section, std::size_t budgetBytes = kDefaultBudget);

    std::int32_t spacing() const { return spacing_; }
    std::size_t size() const { return entries_.size(); }

    // Whether the picture after `frame` is one to keep and is not kept yet.
    bool wants(std::int32_t frame) const;
    void keep(std::int32_t frame, PictureBuilder::State state, std::size_t position);

    // The latest kept picture at or before `frame`, or null.
    const Entry* nearest(std::int32_t frame) const;

private:
    std::int32_t spacing_;
    std::map<std::int32_t, Entry> entries_;
};

}  // namespace rec
