#include "screen_text/whole_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace screen_text {
namespace {

// A pixel is ink when a channel differs from the ground by more than this:
// glyphs' cores differ by far more, a JPEG's noise on a flat ground by less.
constexpr int kInkTolerance = 40;
// How far above and below the region a line cut by its edge is followed.
constexpr int kReach = 24;
// Runs of rows lower than this are marks (a dot, an accent, an underline, a
// stroke of an ideograph), joined to the nearest run at most kJoinGap away.
constexpr int kMarkHeight = 5, kJoinGap = 5;
// A line goes on across a gap of up to this many times its height (word
// spaces, columns of a listing), between kMinGap and kMaxGap pixels.
constexpr int kGapFactor = 2, kMinGap = 16, kMaxGap = 40;

bool differs(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kInkTolerance)
            return true;
    return false;
}

// The commonest colour on the border of `r` (a sample of at most ~512).
std::uint32_t ground(const rec::Image& picture, const Box& r) {
    std::vector<std::uint32_t> seen;
    const int step = std::max(1, (r.width + r.height) / 256);
    for (int x = r.x; x < r.right(); x += step) {
        seen.push_back(picture.at(x, r.y));
        seen.push_back(picture.at(x, r.bottom() - 1));
    }
    for (int y = r.y; y < r.bottom(); y += step) {
        seen.push_back(picture.at(r.x, y));
        seen.push_back(picture.at(r.right() - 1, y));
    }
    std::sort(seen.begin(), seen.end());
    std::uint32_t best = seen.front();
    std::size_t bestCount = 0;
    for (std::size_t i = 0; i < seen.size();) {
        std::size_t j = i;
        while (j < seen.size() && seen[j] == seen[i]) ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = seen[i];
        }
        i = j;
    }
    return best;
}

bool rowInked(const rec::Image& picture, int y, int x0, int x1, std::uint32_t g) {
    const std::uint32_t* row = picture.row(y);
    return std::any_of(row + x0, row + x1, [&](std::uint32_t p) { return differs(p, g); });
}

bool columnInked(const rec::Image& picture, int x, int y0, int y1, std::uint32_t g) {
    for (int y = y0; y < y1; ++y)
        if (differs(picture.row(y)[x], g)) return true;
    return false;
}

struct Run {
    int top, bottom;
    int height() const { return bottom - top; }
};

// The runs of inked rows over the region's columns that reach into it,
// followed past its top and bottom edges.
std::vector<Run> inkedRuns(const rec::Image& picture, const Box& r, std::uint32_t g) {
    const int top = std::max(0, r.y - kReach), bottom = std::min(picture.height, r.bottom() + kReach);
    std::vector<Run> runs;
    int start = -1;
    for (int y = top; y <= bottom; ++y) {
        const bool inked = y < bottom && rowInked(picture, y, r.x, r.right(), g);
        if (inked && start < 0) start = y;
        if (!inked && start >= 0) {
            if (y > r.y && start < r.bottom()) runs.push_back({start, y});
            start = -1;
        }
    }
    // A run cut by the reach is not followed any further (a ground that is
    // not flat), so it does not take the whole picture with it.
    return runs;
}

void joinMarks(std::vector<Run>& runs) {
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < runs.size() && !joined; ++i) {
            if (runs[i].height() >= kMarkHeight) continue;
            const int gapAbove = i > 0 ? runs[i].top - runs[i - 1].bottom : kJoinGap + 1;
            const int gapBelow = i + 1 < runs.size() ? runs[i + 1].top - runs[i].bottom : kJoinGap + 1;
            if (std::min(gapAbove, gapBelow) > kJoinGap) continue;
            const std::size_t into = gapAbove <= gapBelow ? i - 1 : i + 1;
            runs[into] = {std::min(runs[into].top, runs[i].top), std::max(runs[into].bottom, runs[i].bottom)};
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
            joined = true;
        }
    }
}

}  // namespace

std::vector<Box> wholeLines(const rec::Image& picture, const Box& region) {
    const Box r = clippedTo(region, picture.width, picture.height);
    if (r.empty()) return {};
    const std::uint32_t g = ground(picture, r);
    std::vector<Run> runs = inkedRuns(picture, r, g);
    joinMarks(runs);
    std::vector<Box> lines;
    for (const Run& run : runs) {
        const int gap = std::clamp(kGapFactor * run.height(), kMinGap, kMaxGap);
        int left = r.right(), right = r.x;  // the ink found so far: none
        for (int x = r.x; x < r.right(); ++x)
            if (columnInked(picture, x, run.top, run.bottom, g)) {
                left = std::min(left, x);
                right = x + 1;
            }
        if (right <= left) continue;  // ink of the region's rows lies outside its columns only
        for (int x = left - 1; x >= 0 && left - x <= gap; --x)
            if (columnInked(picture, x, run.top, run.bottom, g)) left = x;
        for (int x = right; x < picture.width && x - right < gap; ++x)
            if (columnInked(picture, x, run.top, run.bottom, g)) right = x + 1;
        lines.push_back({left, run.top, right - left, run.height()});
    }
    return lines;
}

}  // namespace screen_text
