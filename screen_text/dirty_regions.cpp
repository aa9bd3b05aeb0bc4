#include "screen_text/dirty_regions.h"

#include <algorithm>
#include <limits>

namespace screen_text {
namespace {

// A still tile is held back while a changing one is this near, in tiles: on
// its line (words being typed, a few characters a second, stay one text
// until typing pauses) and on the lines above and below.
constexpr int kHoldColumns = 4, kHoldRows = 1;

}  // namespace

DirtyRegions::DirtyRegions(int width, int height, int tile)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      tile_(std::max(1, tile)),
      cols_((width_ + tile_ - 1) / tile_),
      rows_((height_ + tile_ - 1) / tile_),
      last_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0),
      pending_(last_.size(), 0),
      changes_(last_.size(), 0) {}

Box DirtyRegions::tileBox(int col, int row) const {
    const int x = col * tile_, y = row * tile_;
    return {x, y, std::min(tile_, width_ - x), std::min(tile_, height_ - y)};
}

void DirtyRegions::change(const Box& box, std::int64_t ms) {
    const int l = std::max(0, box.x), t = std::max(0, box.y);
    const int r = std::min(width_, box.right()), b = std::min(height_, box.bottom());
    if (l >= r || t >= b) return;
    for (int row = t / tile_; row <= (b - 1) / tile_; ++row)
        for (int col = l / tile_; col <= (r - 1) / tile_; ++col) {
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + col;
            if (!pending_[i]) ++pendingCount_;
            if (!pending_[i] || last_[i] != ms) changes_[i] = static_cast<std::uint8_t>(std::min(2, changes_[i] + 1));
            pending_[i] = 1;
            last_[i] = ms;
        }
    changedSinceLook_ = true;
}

std::vector<DirtyRegions::Region> DirtyRegions::takeSettled(std::int64_t nowMs, std::int64_t stillMs) {
    if (pendingCount_ == 0 || (!changedSinceLook_ && nowMs < nextSettleMs_)) return {};
    changedSinceLook_ = false;
    nextSettleMs_ = std::numeric_limits<std::int64_t>::max();
    // Counts of unsettled tiles as a summed-area table, so that "is a changing
    // tile near" costs the same for every tile.
    const int stride = cols_ + 1;
    std::vector<int> sum(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows_ + 1), 0);
    auto at = [&](int col, int row) -> int& {
        return sum[static_cast<std::size_t>(row) * static_cast<std::size_t>(stride) + col];
    };
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_; ++col) {
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + col;
            const bool unsettled = pending_[i] && nowMs - last_[i] < stillMs;
            if (unsettled) nextSettleMs_ = std::min(nextSettleMs_, last_[i] + stillMs);
            at(col + 1, row + 1) = (unsettled ? 1 : 0) + at(col, row + 1) + at(col + 1, row) - at(col, row);
        }
    std::vector<std::uint8_t> chosen(pending_.size(), 0);
    bool any = false;
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_; ++col) {
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + col;
            if (!pending_[i] || nowMs - last_[i] < stillMs) continue;
            const int c0 = std::max(0, col - kHoldColumns), c1 = std::min(cols_, col + kHoldColumns + 1);
            const int r0 = std::max(0, row - kHoldRows), r1 = std::min(rows_, row + kHoldRows + 1);
            if (at(c1, r1) - at(c0, r1) - at(c1, r0) + at(c0, r0) == 0) chosen[i] = any = true;
        }
    return any ? take(chosen) : std::vector<Region>{};
}

std::int64_t DirtyRegions::lastChange(const Box& box) const {
    const int l = std::max(0, box.x), t = std::max(0, box.y);
    const int r = std::min(width_, box.right()), b = std::min(height_, box.bottom());
    std::int64_t latest = std::numeric_limits<std::int64_t>::min();
    for (int row = t / tile_; l < r && t < b && row <= (b - 1) / tile_; ++row)
        for (int col = l / tile_; col <= (r - 1) / tile_; ++col)
            latest = std::max(latest, last_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + col]);
    return latest;
}

bool DirtyRegions::pendingWithin(const Box& box) const {
    const int l = std::max(0, box.x), t = std::max(0, box.y);
    const int r = std::min(width_, box.right()), b = std::min(height_, box.bottom());
    for (int row = t / tile_; l < r && t < b && row <= (b - 1) / tile_; ++row)
        for (int col = l / tile_; col <= (r - 1) / tile_; ++col)
            if (pending_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + col]) return true;
    return false;
}

std::vector<DirtyRegions::Region> DirtyRegions::takeLeft() {
    std::vector<std::uint8_t> chosen(pending_.size(), 0);
    for (std::size_t i = 0; i < chosen.size(); ++i) chosen[i] = pending_[i] && changes_[i] < 2;
    return take(chosen);
}

// The chosen tiles in groups of touching ones (corners too), each group one
// region; the tiles are then no longer pending.
std::vector<DirtyRegions::Region> DirtyRegions::take(std::vector<std::uint8_t> chosen) {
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
            region.box = unite(region.box, tileBox(col, row));
            region.lastChangeMs = std::max(region.lastChangeMs, last_[static_cast<std::size_t>(i)]);
            pending_[static_cast<std::size_t>(i)] = 0;
            changes_[static_cast<std::size_t>(i)] = 0;
            --pendingCount_;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int c = col + dc, r = row + dr;
                    if (c < 0 || r < 0 || c >= cols_ || r >= rows_) continue;
                    const std::size_t n = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + c;
                    if (!chosen[n]) continue;
                    chosen[n] = 0;
                    stack.push_back(static_cast<int>(n));
                }
        }
        regions.push_back(region);
    }
    return regions;
}

}  // namespace screen_text
