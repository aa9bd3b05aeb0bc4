#pragma once
// The GIF's one palette, made from the colours of all its pictures.
//
// Own code rather than libavfilter's palettegen/paletteuse: those keep every
// raw picture in memory until the palette exists, and dither. Here a
// recording of at most 256 colours (most plain screens) keeps them exactly;
// past that, median cut over a 6-bit-per-channel histogram, weighted by how
// many pixels show each colour, so the large flat areas keep theirs. No
// dithering: it would speckle text and defeat the GIF's frame differencing.
#include <array>
#include <cstdint>
#include <vector>

#include "format/image.h"

namespace rectool {

class Palette {
public:
    // `colours` (0x00RRGGBB, at most 256) are exactly all the colours to map
    // when `exact`; else any colour maps to its nearest.
    Palette(const std::vector<std::uint32_t>& colours, bool exact);

    // 256 entries 0xAARRGGBB, opaque, as a PAL8 frame carries them.
    const std::array<std::uint32_t, 256>& entries() const { return entries_; }
    int size() const { return size_; }
    // Writes each pixel's palette index.
    void map(const rec::Image& picture, std::uint8_t* indexes, int linesize);

private:
    std::uint8_t lookup(std::uint32_t rgb);
    std::uint8_t nearest(std::uint32_t rgb) const;

    std::array<std::uint32_t, 256> entries_{};
    int size_ = 0;
    bool exact_;
    std::vector<std::uint32_t> keys_;        // exact: open-addressed colours...
    std::vector<std::uint8_t> values_;       // ...and their indexes
    std::vector<std::uint32_t> cacheKeys_;   // else: colours recently looked up...
    std::vector<std::uint8_t> cacheValues_;  // ...and their nearest entries
};

class PaletteBuilder {
public:
    PaletteBuilder();
    // Counts `times` pixels of `argb` (alpha ignored).
    void count(std::uint32_t argb, std::uint64_t times);
    Palette build() const;

private:
    struct Bin {
        std::uint64_t count = 0, red = 0, green = 0, blue = 0;
    };
    std::vector<Bin> bins_;
    std::vector<std::uint32_t> exact_;  // open-addressed distinct colours while there are few
    int distinct_ = 0;
};

}  // namespace rectool
