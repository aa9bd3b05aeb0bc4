/*
 * Finds what changed between two pictures of equal size in three passes. Tiles holding a differing
 * pixel are marked, marked neighbours in a tile row are joined into runs that may extend a
 * rectangle from the row above, and each finished rectangle is trimmed to its differing pixels.
 * Identical pictures mark no tile and give an empty list.
 */
#include "format/writer/changed_rects.h"

#include <algorithm>
#include <cstring>

namespace rec {
namespace {

bool rowDiffers(const Image& a, const Image& b, int y, int x0, int x1) {
    return std::memcmp(a.row(y) + x0, b.row(y) + x0, static_cast<std::size_t>(x1 - x0) * 4) != 0;
}

// Shrinks r to the bounding box of the pixels that differ inside it.
Rect shrink(const Image& a, const Image& b, const Rect& r) {
    int left = r.x, top = r.y, right = r.right(), bottom = r.bottom();
    while (top < bottom && !rowDiffers(a, b, top, left, right)) ++top;
    while (bottom > top && !rowDiffers(a, b, bottom - 1, left, right)) --bottom;
    // Runs after the rows are trimmed, so columns are tested only between the final top and
    // bottom.
    auto colDiffers = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (a.at(x, y) != b.at(x, y)) return true;
        return false;
    };
    while (left < right && !colDiffers(left)) ++left;
    while (right > left && !colDiffers(right - 1)) --right;
    return {left, top, right - left, bottom - top};
}

}  // namespace

std::vector<Rect> changedRects(const Image& a, const Image& b, int tile) {
    // Rounds up so a partial tile at the edge counts: width 100 with tile 32 gives 4 columns, the
    // last 4 pixels wide.
    const int cols = (a.width + tile - 1) / tile, rows = (a.height + tile - 1) / tile;
    std::vector<char> dirty(static_cast<std::size_t>(cols) * rows, 0);
    for (int y = 0; y < a.height; ++y) {
        for (int c = 0; c < cols; ++c) {
            int x0 = c * tile, x1 = std::min(a.width, x0 + tile);
            char& d = dirty[static_cast<std::size_t>(y / tile) * cols + c];
            if (!d && rowDiffers(a, b, y, x0, x1)) d = 1;
        }
    }
    std::vector<Rect> open, done;  // open: rectangles that may still grow downward
    for (int r = 0; r < rows; ++r) {
        std::vector<Rect> runs;
        for (int c = 0; c < cols;) {
            if (!dirty[static_cast<std::size_t>(r) * cols + c]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < cols && dirty[static_cast<std::size_t>(r) * cols + c]) ++c;
            const int x = start * tile, y = r * tile;
            runs.push_back({x, y, std::min(a.width, c * tile) - x, std::min(a.height, y + tile) - y});
        }
        std::vector<Rect> next;
        for (Rect run : runs) {
            // A run continues a rectangle only with equal x and width and touching edges: a run at
            // y 32 under one of height 32 at y 0 becomes one of height 64.
            auto same = std::find_if(open.begin(), open.end(), [&](const Rect& o) {
                return o.x == run.x && o.width == run.width && o.bottom() == run.y;
            });
            if (same != open.end()) {
                run = {run.x, same->y, run.width, run.bottom() - same->y};
                open.erase(same);
            }
            next.push_back(run);
        }
        // What is still open found no continuation in this tile row and can't grow again.
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    for (Rect& r : done) r = shrink(a, b, r);
    return done;
}

}  // namespace rec
