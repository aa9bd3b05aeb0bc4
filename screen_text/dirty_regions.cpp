/*
 * Keeps a grid of tiles over a changing picture and works out when each part has been still long
 * enough to read. change() stamps the tiles under a box with the time, the area drawn and a
 * fingerprint, and marks them pending. takeSettled() and takeLeft() choose among the pending tiles
 * and hand them to take(), which joins neighbours into regions and clears the mark; putBack() sets
 * it again for tiles of the latest take. The queries judge the same tiles against the caller's
 * nowMs, so all times must be on one clock.
 */
#include "screen_text/dirty_regions.h"

#include <algorithm>
#include <limits>

namespace screen_text {
namespace {

// Changes closer together than this are one run: a clock that ticks every
// second (however unevenly it was recorded), a caret that blinks, keys typed
// one after another into a tile. A restless tile stays so while its run goes on.
constexpr std::int64_t kRunGapFactor = 2;  // times stillMs
// A tile that has been changing for this long without a pause is restless.
// Typing passes over a tile in well under this; a caret blinks on, a clock
// ticks on.
constexpr std::int64_t kRestlessMs = 2500;

// Right and bottom edges are exclusive, so boxes that merely meet, such as 0..16 and 16..32, give
// an empty box.
rec::Rect intersect(const rec::Rect& a, const rec::Rect& b) {
    const int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    const int r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (l >= r || t >= btm) return {};
    return {l, t, r - l, btm - t};
}

}  // namespace

// Partial tiles at the right and bottom count: a width of 100 with tiles of 16 gives (100 + 15) /
// 16 = 7 columns, the last 4 pixels wide. The size is taken once, so the picture must keep it, and
// must outlive this object. The initializers use earlier members, so the declaration order in the
// class matters.
DirtyRegions::DirtyRegions(const rec::Image& picture, std::int64_t stillMs, int tile)
    : picture_(picture),
      width_(std::max(0, picture.width)),
      height_(std::max(0, picture.height)),
      tile_(std::max(1, tile)),
      cols_((width_ + tile_ - 1) / tile_),
      rows_((height_ + tile_ - 1) / tile_),
      stillMs_(std::max<std::int64_t>(1, stillMs)),
      tiles_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)) {}

rec::Rect DirtyRegions::tileBox(int col, int row) const {
    const int x = col * tile_, y = row * tile_;
    return {x, y, std::min(tile_, width_ - x), std::min(tile_, height_ - y)};
}

// On false the four outputs are left unset, so callers must return before using them.
bool DirtyRegions::tilesUnder(const rec::Rect& box, int& c0, int& r0, int& c1, int& r1) const {
    const int l = std::max(0, box.x), t = std::max(0, box.y);
    const int r = std::min(width_, box.right()), b = std::min(height_, box.bottom());
    if (l >= r || t >= b) return false;
    c0 = l / tile_;
    r0 = t / tile_;
    // r and b lie one past the last pixel: with tiles of 16, a box ending at 32 stops in column 31
    // / 16 = 1.
    c1 = (r - 1) / tile_;
    r1 = (b - 1) / tile_;
    return true;
}

// A blinking tile counts at once, another only after kRestlessMs of changes. Both lapse when the
// latest change is two stillMs old: with stillMs 500, a tile last changed at 4000 is no longer
// restless at 5000.
bool DirtyRegions::restless(const Tile& t, std::int64_t nowMs) const {
    return t.pending && nowMs - t.last < kRunGapFactor * stillMs_ &&
           (t.blinking || nowMs - t.streakStart >= kRestlessMs);
}

bool DirtyRegions::busy(const Tile& t, std::int64_t nowMs) const {
    return t.pending && nowMs - t.last < stillMs_ && !restless(t, nowMs);
}

// FNV-1a over the tile's pixels.
std::uint64_t DirtyRegions::fingerprint(int col, int row) const {
    const rec::Rect b = tileBox(col, row);
    std::uint64_t h = 14695981039346656037ull;
    for (int y = b.y; y < b.bottom(); ++y)
        for (int x = b.x; x < b.right(); ++x) h = (h ^ picture_.at(x, y)) * 1099511628211ull;
    return h;
}

void DirtyRegions::change(const rec::Rect& box, std::int64_t ms) {
    int c0, r0, c1, r1;
    if (!tilesUnder(box, c0, r0, c1, r1)) return;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            Tile& t = at(col, row);
            const rec::Rect drawn = intersect(box, tileBox(col, row));
            if (!t.pending) ++pendingCount_;
            if (!t.seen || ms - t.last >= kRunGapFactor * stillMs_) t.streakStart = ms;
            t.seen = true;
            // Boxes with the same time are one frame: the first records the change, later ones
            // only widen drawn. A tile taken in between is no longer pending and gets a new entry
            // even at the same time.
            if (!t.pending || t.last != ms) {
                // Stops at 2 because takeLeft() only asks whether it is below 2.
                t.changes = static_cast<std::uint8_t>(std::min(2, t.changes + 1));
                t.drawnBefore = t.drawn;
                t.drawn = drawn;
                // The picture is whole for this frame: the tile's look is taken once.
                const std::uint64_t look = fingerprint(col, row);
                // looks still holds the earlier three, newest first. For looks A, B, A, B the
                // fourth change is the first to pass: B equals looks[1], and looks[0] and looks[2]
                // are both A. The last test keeps out redraws that alter no pixel.
                const bool blinks = look == t.looks[1] && t.looks[0] == t.looks[2] && t.looks[0] != look;
                // A blink began with the first of the looks it goes between.
                if (blinks && !t.blinking) t.lastLook = t.lookTimes[2];
                // During a blink lastLook stays put: with A at 0, B at 500, A at 1000 and B at
                // 1500, it goes back to 0 at the fourth change and remains there until the pattern
                // breaks.
                if (!blinks) t.lastLook = ms;
                t.blinking = blinks;
                // From the oldest down, so that no entry is overwritten before it has moved.
                for (int k = 2; k > 0; --k) {
                    t.looks[k] = t.looks[k - 1];
                    t.lookTimes[k] = t.lookTimes[k - 1];
                }
                t.looks[0] = look;
                t.lookTimes[0] = ms;
            } else {
                t.drawn = t.drawn.united(drawn);
            }
            t.pending = 1;
            t.last = ms;
        }
    changedSinceLook_ = true;
}

bool DirtyRegions::restlessUnder(const rec::Rect& box, std::int64_t nowMs) const {
    int c0, r0, c1, r1;
    if (!tilesUnder(box, c0, r0, c1, r1)) return false;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
            if (!restless(at(col, row), nowMs)) return false;
    return true;
}

std::vector<DirtyRegions::Region> DirtyRegions::takeSettled(std::int64_t nowMs) {
    // Without a new change only time can settle a tile, and none is due before nextSettleMs_, so
    // the walk over the grid is skipped.
    if (pendingCount_ == 0 || (!changedSinceLook_ && nowMs < nextSettleMs_)) return {};
    changedSinceLook_ = false;
    nextSettleMs_ = std::numeric_limits<std::int64_t>::max();
    std::vector<std::uint8_t> chosen(tiles_.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.pending) continue;
        // With stillMs 500 and a last change at 1000, a restless tile is due at 2000 and a calm
        // one at 1500. A calm tile that turns restless meanwhile is simply given the later time at
        // that look.
        if (restless(t, nowMs)) nextSettleMs_ = std::min(nextSettleMs_, t.last + kRunGapFactor * stillMs_);
        else if (nowMs - t.last < stillMs_) nextSettleMs_ = std::min(nextSettleMs_, t.last + stillMs_);
        else chosen[i] = any = true;
    }
    return any ? take(chosen) : std::vector<Region>{};
}

void DirtyRegions::putBack(const rec::Rect& box) {
    int c0, r0, c1, r1;
    if (!tilesUnder(box, c0, r0, c1, r1)) return;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            Tile& t = at(col, row);
            // Tiles that changed again since the take are already pending and keep their newer
            // state. For the others last is untouched, so they count as still at the next look.
            if (t.pending || t.take != takes_) continue;
            t.pending = 1;
            t.changes = t.takenChanges;
            ++pendingCount_;
        }
}

std::vector<DirtyRegions::Region> DirtyRegions::takeLeft() {
    std::vector<std::uint8_t> chosen(tiles_.size(), 0);
    // Stillness is not asked here: a tile drawn once just before the end is taken, while one with
    // two changed frames stays pending.
    for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = tiles_[i].pending && tiles_[i].changes < 2;
    return take(chosen);
}

bool DirtyRegions::drawingWithin(const rec::Rect& box, std::int64_t nowMs) const {
    int c0, r0, c1, r1;
    if (!tilesUnder(box, c0, r0, c1, r1)) return false;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const Tile& t = at(col, row);
            // Tiles are coarser than lines, so drawn decides: a change in the top 8 rows of a tile
            // does not hold up a box that starts below them. Blinking tiles are left to
            // blinkingDrawing().
            const bool drawing = busy(t, nowMs) || (restless(t, nowMs) && !t.blinking);
            if (drawing && !intersect(t.drawn, box).empty()) return true;
        }
    return false;
}

bool DirtyRegions::pendingWithin(const rec::Rect& box) const {
    int c0, r0, c1, r1;
    if (!tilesUnder(box, c0, r0, c1, r1)) return false;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
            if (at(col, row).pending) return true;
    return false;
}

std::vector<rec::Rect> DirtyRegions::blinkingDrawing(const rec::Rect& box, std::int64_t nowMs) const {
    std::vector<rec::Rect> out;
    int c0, r0, c1, r1;
    if (!tilesUnder(box, c0, r0, c1, r1)) return out;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const Tile& t = at(col, row);
            if (!restless(t, nowMs) || !t.blinking) continue;
            // A blink may draw in one place and wipe in another, so both areas are given, whole
            // rather than cut to the box.
            for (const rec::Rect& d : {t.drawn, t.drawnBefore})
                if (!intersect(d, box).empty()) out.push_back(d);
        }
    return out;
}

std::int64_t DirtyRegions::lastChange(const rec::Rect& box, std::int64_t nowMs) const {
    std::int64_t latest = std::numeric_limits<std::int64_t>::min();
    int c0, r0, c1, r1;
    if (!tilesUnder(box, c0, r0, c1, r1)) return latest;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const Tile& t = at(col, row);
            // A clock that has ticked since 3000 gives 3000 at every tick, so its line does not
            // seem newer each time.
            const std::int64_t when = !restless(t, nowMs) ? t.last : t.blinking ? t.lastLook : t.streakStart;
            latest = std::max(latest, when);
        }
    return latest;
}

// The chosen tiles in groups of touching ones (corners too), each group one
// region; the tiles are then no longer pending.
std::vector<DirtyRegions::Region> DirtyRegions::take(std::vector<std::uint8_t> chosen) {
    // The new number lets putBack() tell the tiles of this take from earlier ones.
    ++takes_;
    std::vector<Region> regions;
    std::vector<int> stack;
    for (std::size_t start = 0; start < chosen.size(); ++start) {
        if (!chosen[start]) continue;
        Region region{{}, std::numeric_limits<std::int64_t>::min()};
        chosen[start] = 0;
        stack.assign(1, static_cast<int>(start));
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int col = i % cols_, row = i / cols_;
            Tile& t = tiles_[static_cast<std::size_t>(i)];
            // This is the group's bounding box, so an L-shaped group also covers tiles that were
            // not chosen; their state is left alone.
            region.box = region.box.united(tileBox(col, row));
            region.lastChangeMs = std::max(region.lastChangeMs, t.last);
            t.pending = 0;
            // The count is saved for putBack() and starts again. The times and looks stay, so a
            // run or a blink is followed across reads.
            t.takenChanges = t.changes;
            t.changes = 0;
            t.take = takes_;
            --pendingCount_;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int c = col + dc, r = row + dr;
                    if (c < 0 || r < 0 || c >= cols_ || r >= rows_) continue;
                    const std::size_t n = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + c;
                    if (!chosen[n]) continue;
                    // Unmarked when pushed, not when popped, so a tile with several chosen
                    // neighbours is stacked, and counted off pendingCount_, once.
                    chosen[n] = 0;
                    stack.push_back(static_cast<int>(n));
                }
        }
        regions.push_back(region);
    }
    return regions;
}

}  // namespace screen_text
