#pragma once
// The parts of the picture that changed and have not been read since, kept on
// a grid of tiles that each remember when and where they last changed. Tiles
// still for long enough are gathered into regions to read, and then
// forgotten.
//
// A tile that has kept changing for a while without a pause (a clock, a
// spinner), or that blinks (goes back and forth between two looks, as a
// caret does), is restless: it is never read. The line a clock or a spinner
// is on is not read while it goes on (it never stands whole); what a caret
// draws is left out of the line it blinks on. A tile that changed a moment
// ago and is not restless is busy: something is being drawn there (typed,
// most often), and the line it lies on waits for it.
#include <cstdint>
#include <vector>

#include "format/image.h"
#include "format/rect.h"

namespace screen_text {

class DirtyRegions {
public:
    struct Region {
        rec::Rect box;                  // whole tiles, clipped to the picture
        std::int64_t lastChangeMs = 0;  // the latest change of its tiles
    };

    // `picture`: the picture that changes, kept by the caller; `stillMs`: how
    // long a tile must stay unchanged before it is read.
    DirtyRegions(const rec::Image& picture, std::int64_t stillMs, int tile = 16);

    // `box` of the picture changed at `ms` (the picture as it is after it).
    void change(const rec::Rect& box, std::int64_t ms);
    // True when every tile under `box` is restless at `nowMs`: a change there
    // is flicker (a caret's blink, a clock's tick), not new text.
    bool restlessUnder(const rec::Rect& box, std::int64_t nowMs) const;

    // The groups of touching tiles that have all been still for `stillMs` at
    // `nowMs` and are not restless, taken out.
    std::vector<Region> takeSettled(std::int64_t nowMs);
    // Tiles of the last take under `box` go back to waiting, as they were:
    // the line they lie on is still being drawn.
    void putBack(const rec::Rect& box);
    // At the section's end: every region left, except tiles that changed more
    // than once since they were last read (a clock, a caret, typing), which
    // never stood still long enough to be text someone could read.
    std::vector<Region> takeLeft();

    // True when something is still being drawn in `box` at `nowMs`: the
    // latest change of a busy tile, or of a restless one that does not blink,
    // lies in it.
    bool drawingWithin(const rec::Rect& box, std::int64_t nowMs) const;
    // True when a tile under `box` waits to be read.
    bool pendingWithin(const rec::Rect& box) const;
    // What the blinking tiles under `box` drew lately, to be left out of a
    // reading.
    std::vector<rec::Rect> blinkingDrawing(const rec::Rect& box, std::int64_t nowMs) const;
    // When the tiles under `box` last changed there, read or not (a line's
    // own time within a region that settled as a whole): of a tile's latest
    // two changes, the latest that drew in `box`. A blinking tile counts from
    // its last change that was not a blink, another restless one from when
    // it began to change. The lowest value when none did.
    std::int64_t lastChange(const rec::Rect& box, std::int64_t nowMs) const;

private:
    struct Tile {
        std::int64_t last = 0;         // the latest change
        std::int64_t streakStart = 0;  // the first change of the run of changes that led to it
        std::int64_t lastLook = 0;     // the latest change that was not a blink
        std::uint64_t looks[3] = {};   // fingerprints of the tile after its latest three changes
        std::int64_t lookTimes[3] = {};
        bool blinking = false;         // its latest two changes went back to earlier looks
        rec::Rect drawn, drawnBefore;  // where in the tile the latest two changes drew
        std::uint32_t take = 0;        // the take that last took it out
        bool seen = false;             // changed at all
        std::uint8_t pending = 0;
        std::uint8_t changes = 0;       // frames with a change since last read, up to 2
        std::uint8_t takenChanges = 0;  // what `changes` was when taken, for putBack
    };

    bool restless(const Tile& t, std::int64_t nowMs) const;
    bool busy(const Tile& t, std::int64_t nowMs) const;
    std::uint64_t fingerprint(int col, int row) const;
    std::vector<Region> take(std::vector<std::uint8_t> chosen);
    rec::Rect tileBox(int col, int row) const;
    // The columns and rows of the tiles under `box` (empty when none).
    bool tilesUnder(const rec::Rect& box, int& c0, int& r0, int& c1, int& r1) const;
    Tile& at(int col, int row) { return tiles_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + col]; }
    const Tile& at(int col, int row) const {
        return tiles_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + col];
    }

    const rec::Image& picture_;
    int width_, height_, tile_, cols_, rows_;
    std::int64_t stillMs_;
    std::vector<Tile> tiles_;
    int pendingCount_ = 0;
    std::uint32_t takes_ = 0;
    // Nothing can settle before this unless something changes first: the
    // grid is looked at again only then.
    bool changedSinceLook_ = false;
    std::int64_t nextSettleMs_ = 0;
};

}  // namespace screen_text
