#pragma once
// The parts of the picture that changed and have not been read since, kept on
// a grid of tiles that each remember when they last changed. Tiles still for
// long enough are gathered into regions to read, and then forgotten; a tile
// that keeps changing (a clock, a blinking caret) is never read, and holds
// back only the tiles near it, so the rest of a screen that first appeared
// with it is still read.
#include <cstdint>
#include <vector>

#include "screen_text/box.h"

namespace screen_text {

class DirtyRegions {
public:
    struct Region {
        Box box;                        // whole tiles, clipped to the picture
        std::int64_t lastChangeMs = 0;  // the latest change of its tiles
    };

    DirtyRegions(int width, int height, int tile = 16);

    void change(const Box& box, std::int64_t ms);
    // The regions whose tiles have all been still for at least `stillMs` at
    // `nowMs`, and are not next to a tile that has not, taken out.
    std::vector<Region> takeSettled(std::int64_t nowMs, std::int64_t stillMs);
    // At the section's end: every region left, except tiles that changed more
    // than once since they were last read (a clock, a caret, typing), which
    // never stood still long enough to be text someone could read.
    std::vector<Region> takeLeft();
    // The latest change of the tiles under `box`, read or not (a line's own
    // time within a region that settled as a whole).
    std::int64_t lastChange(const Box& box) const;
    // True when a tile under `box` waits to be read.
    bool pendingWithin(const Box& box) const;

private:
    std::vector<Region> take(std::vector<std::uint8_t> chosen);
    Box tileBox(int col, int row) const;

    int width_, height_, tile_, cols_, rows_;
    std::vector<std::int64_t> last_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> changes_;  // frames with a change since last read, up to 2
    int pendingCount_ = 0;
    // Nothing can settle before this unless something changes first: the
    // grid is looked at again only then.
    bool changedSinceLook_ = false;
    std::int64_t nextSettleMs_ = 0;
};

}  // namespace screen_text
