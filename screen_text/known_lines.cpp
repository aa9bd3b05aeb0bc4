/*
 * Remembers the pixels of lines already read and looks for them again in later pictures, so that
 * their text can be reused. add() stores a line with a margin, and findIn() slides each stored
 * line down a region, comparing whole rows at its old x. The two free functions prepare what
 * remains for reading: one paints over given boxes, the other finds the rows worth reading.
 */
#include "screen_text/known_lines.h"

#include <algorithm>
#include <cstring>

namespace screen_text {
namespace {

// The room kept around a line: sideways more than a word space, so that a
// known line is not found as the start of a longer one; up and down less than
// the gap between lines.
constexpr int kRoomSide = 24, kRoomAbove = 2;

// Pixels must match bit for bit, at 4 bytes each; one differing shade makes the line unknown.
bool rowEquals(const rec::Image& picture, int x, int y, const rec::Image& pixels, int row) {
    return std::memcmp(picture.row(y) + x, pixels.row(row), static_cast<std::size_t>(pixels.width) * 4) == 0;
}

}  // namespace

void KnownLines::add(const rec::Image& picture, const rec::Rect& box, const std::string& text) {
    const rec::Rect around =
        rec::Rect{box.x - kRoomSide, box.y - kRoomAbove, box.width + 2 * kRoomSide, box.height + 2 * kRoomAbove}
            .clipped(picture.width, picture.height);
    if (around.empty()) return;
    rec::Image pixels(around.width, around.height);
    rec::copyRect(picture, around.x, around.y, pixels);
    lines_.push_back({box, around, std::move(pixels), text});
    // The oldest line goes first, whether or not it was found lately.
    if (lines_.size() > kept_) lines_.pop_front();
}

std::vector<KnownLines::Found> KnownLines::findIn(const rec::Image& picture, const rec::Rect& region) const {
    const rec::Rect r = region.clipped(picture.width, picture.height);
    std::vector<Found> found;
    // The latest first: of two lines with the same pixels, the newer reading.
    for (auto k = lines_.rbegin(); k != lines_.rend(); ++k) {
        // Usually kRoomAbove, but less where the picture's edge cut the margin: a line read at y 1
        // was kept from y 0, so dy is 1.
        const int dy = k->box.y - k->around.y;  // the box within what was kept
        if (k->box.x < r.x || k->box.right() > r.right() || k->box.height > r.height) continue;
        for (int top = r.y; top + k->box.height <= r.bottom(); ++top) {
            const int y0 = top - dy;
            // The margin may reach outside the region but not outside the picture. A line kept
            // with 2 rows above it is therefore not found at top 0.
            if (y0 < 0 || y0 + k->around.height > picture.height) continue;
            bool same = true;
            for (int row = 0; row < k->around.height && same; ++row)
                same = rowEquals(picture, k->around.x, y0 + row, k->pixels, row);
            if (!same) continue;
            const rec::Rect at{k->box.x, top, k->box.width, k->box.height};
            const bool taken =
                std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.box.touches(at); });
            if (!taken) found.push_back({at, k->text});
            // Together with the loop's ++top this moves on by the full height, so a line cannot
            // match over itself.
            top += k->box.height - 1;
        }
    }
    return found;
}

rec::Image withBoxesCleared(const rec::Image& picture, const rec::Rect& region, const std::vector<rec::Rect>& boxes,
                            std::uint32_t ground) {
    rec::Image out(region.width, region.height);
    rec::copyRect(picture, region.x, region.y, out);
    for (const rec::Rect& b : boxes) {
        // Boxes are in picture pixels, the copy starts at the region's corner. With the region at
        // x 4, a box at x 10 of width 5 clears 7 columns from 5, which are 9 to 15 in the picture.
        const rec::Rect c =
            rec::Rect{b.x - region.x - 1, b.y - region.y - 1, b.width + 2, b.height + 2}.clipped(out.width, out.height);
        for (int y = c.y; y < c.bottom(); ++y) std::fill(out.row(y) + c.x, out.row(y) + c.right(), ground);
    }
    return out;
}

rec::Rect inkedRows(const rec::Image& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.row(y);
        // Each row is measured against its own first pixel, so a row of one solid colour is blank
        // whatever its neighbours hold.
        if (std::any_of(row, row + image.width, [&](std::uint32_t p) { return p != row[0]; })) {
            if (first < 0) first = y;
            last = y;
        }
    }
    if (first < 0) return {};
    // Blank rows between inked ones are included: ink in rows 3 and 7 gives y 3 and height 5.
    return {0, first, image.width, last - first + 1};
}

}  // namespace screen_text
