#include "screen_text/whole_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace screen_text {
namespace {

// A pixel is ink when a channel differs from its ground by more than this:
// glyphs' cores differ by far more, a JPEG's noise on a flat ground by less.
constexpr int kInkTolerance = 40;
// The ground is taken tile by tile: a screen is windows, panels and bars of
// their own colours, and text stands on the one around it.
constexpr int kGroundTile = 16;
// How far above and below the region a line cut by its edge is followed.
constexpr int kReach = 24;
// Runs of rows lower than this are marks (a dot, an accent, an underline, a
// stroke of an ideograph), joined to the nearest run at most kJoinGap away.
constexpr int kMarkHeight = 5, kJoinGap = 5;
// A line goes on across a gap of up to this many times its height (word
// spaces, the columns of a listing, fields of a status bar), between
// kMinGap and kMaxGap pixels.
constexpr int kGapFactor = 8, kMinGap = 16, kMaxGap = 120;
// Text leaves most of its line's height to the ground: columns inked almost
// all the way up, side by side for longer than this many times the line's
// height, are a picture or a pattern, where a line ends.
constexpr int kSolidFactor = 3;
// Ink without a break for this long, across or down, is a rule (a window's
// edge, a frame, a field's border, an underline): glyphs of screen text are
// smaller, and words have gaps. A rule is not text, and a line ends at one.
constexpr int kRuleLength = 48;
// How far the side of a frame goes on beyond the line's rows ($, | and
// brackets go on a little beyond the other letters).
constexpr int kFrameMargin = 6;

std::uint32_t commonest(std::vector<std::uint32_t>& seen) {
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

// Ink against the ground of the tile a pixel lies in, each tile's ground
// found once.
class Ink {
public:
    explicit Ink(const rec::Image& picture) : picture_(picture) {}

    bool at(int x, int y) const { return isInk(picture_.at(x, y), ground(x / kGroundTile, y / kGroundTile)); }
    bool inColumn(int x, int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            if (at(x, y)) return true;
        return false;
    }
    bool denseColumn(int x, int y0, int y1) const {
        int inked = 0;
        for (int y = y0; y < y1; ++y) inked += at(x, y) ? 1 : 0;
        return inked * 10 >= (y1 - y0) * 9;
    }
    // A rule down column x through rows [y0, y1): ink without a break for
    // kRuleLength rows.
    bool longColumn(int x, int y0, int y1) const {
        int run = 0;
        for (int y = std::max(0, y0 - kRuleLength); y < std::min(picture_.height, y1 + kRuleLength); ++y) {
            run = at(x, y) ? run + 1 : 0;
            if (run >= kRuleLength && y - kRuleLength + 1 < y1) return true;
        }
        return false;
    }
    // A column inked all through a line's rows and on above and below them:
    // the side of a frame around the line (a field, a box), which no glyph
    // of the line reaches.
    bool frames(int x, int top, int bottom) const {
        const int t = std::max(0, top - kFrameMargin), b = std::min(picture_.height, bottom + kFrameMargin);
        if (top - t < kFrameMargin && b - bottom < kFrameMargin) return false;
        for (int y = t; y < b; ++y)
            if (!at(x, y)) return false;
        return true;
    }
    // A rule along row y, touching columns [x0, x1).
    bool ruleRow(int y, int x0, int x1) const {
        int run = 0;
        for (int x = std::max(0, x0 - kRuleLength); x < std::min(picture_.width, x1 + kRuleLength); ++x) {
            run = at(x, y) ? run + 1 : 0;
            if (run >= kRuleLength && x - kRuleLength + 1 < x1) return true;
        }
        return false;
    }

private:
    std::uint32_t ground(int col, int row) const {
        const std::uint64_t key = static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint32_t>(col);
        const auto found = grounds_.find(key);
        if (found != grounds_.end()) return found->second;
        std::vector<std::uint32_t> seen;
        const int x0 = col * kGroundTile, y0 = row * kGroundTile;
        for (int y = y0; y < std::min(picture_.height, y0 + kGroundTile); ++y)
            for (int x = x0; x < std::min(picture_.width, x0 + kGroundTile); ++x) seen.push_back(picture_.at(x, y));
        return grounds_[key] = commonest(seen);
    }

    const rec::Image& picture_;
    mutable std::unordered_map<std::uint64_t, std::uint32_t> grounds_;
};

struct Run {
    int top, bottom;
    int height() const { return bottom - top; }
};

// The region's columns that are rules.
std::vector<std::uint8_t> ruledColumns(const Ink& ink, const rec::Rect& r) {
    std::vector<std::uint8_t> ruled(static_cast<std::size_t>(r.width), 0);
    for (int x = r.x; x < r.right(); ++x) ruled[static_cast<std::size_t>(x - r.x)] = ink.longColumn(x, r.y, r.bottom());
    return ruled;
}

// The runs of inked rows over the region's columns, rules left out, that
// reach into it, followed past its top and bottom edges as far as kReach.
std::vector<Run> inkedRuns(const rec::Image& picture, const Ink& ink, const rec::Rect& r,
                           const std::vector<std::uint8_t>& ruled) {
    const int top = std::max(0, r.y - kReach), bottom = std::min(picture.height, r.bottom() + kReach);
    auto inked = [&](int y) {
        bool any = false;
        for (int x = r.x; x < r.right() && !any; ++x) any = !ruled[static_cast<std::size_t>(x - r.x)] && ink.at(x, y);
        return any && !ink.ruleRow(y, r.x, r.right());
    };
    std::vector<Run> runs;
    int start = -1;
    for (int y = top; y <= bottom; ++y) {
        const bool on = y < bottom && inked(y);
        if (on && start < 0) start = y;
        if (!on && start >= 0) {
            if (y > r.y && start < r.bottom()) runs.push_back({start, y});
            start = -1;
        }
    }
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

// From column `from` (excluded) towards `step`, the last column of ink that
// goes on the line: gaps up to `gap` crossed, solid ink (a picture, a
// pattern) not entered.
int lineEnd(const rec::Image& picture, const Ink& ink, const Run& run, int from, int step, int gap) {
    const int solid = kSolidFactor * run.height();
    int end = from, before = from, blank = 0, dense = 0;
    for (int x = from + step; x >= 0 && x < picture.width && blank <= gap; x += step) {
        if (!ink.inColumn(x, run.top, run.bottom)) {
            ++blank;
            dense = 0;
            continue;
        }
        if (ink.frames(x, run.top, run.bottom) || ink.longColumn(x, run.top, run.bottom)) return end;
        if (!ink.denseColumn(x, run.top, run.bottom)) dense = 0;
        else if (dense++ == 0) before = end;
        if (dense > solid) return before;
        blank = 0;
        end = x;
    }
    return end;
}

}  // namespace

bool isInk(std::uint32_t pixel, std::uint32_t ground) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((ground >> shift) & 0xFF)) >
            kInkTolerance)
            return true;
    return false;
}

// A sample of at most ~1,000 of the border's pixels.
std::uint32_t groundColour(const rec::Image& picture, const rec::Rect& box) {
    const rec::Rect r = box.clipped(picture.width, picture.height);
    if (r.empty()) return 0xFF000000u;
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
    return commonest(seen);
}

std::vector<rec::Rect> wholeLines(const rec::Image& picture, const rec::Rect& region) {
    const rec::Rect r = region.clipped(picture.width, picture.height);
    if (r.empty()) return {};
    const Ink ink(picture);
    const std::vector<std::uint8_t> ruled = ruledColumns(ink, r);
    std::vector<Run> runs = inkedRuns(picture, ink, r, ruled);
    joinMarks(runs);
    std::vector<rec::Rect> lines;
    for (const Run& run : runs) {
        const int gap = std::clamp(kGapFactor * run.height(), kMinGap, kMaxGap);
        // The region's ink on the run in pieces apart by more than a gap (or
        // by a rule), each widened to the whole line it is part of.
        int left = -1, right = -1;
        auto close = [&] {
            if (left < 0) return;
            const int l = lineEnd(picture, ink, run, left, -1, gap);
            const int rr = lineEnd(picture, ink, run, right - 1, +1, gap) + 1;
            // The rows were found over the region's columns: over the whole
            // line its letters may reach higher or lower.
            int top = run.top, bottom = run.bottom;
            auto inkedRow = [&](int y) {
                for (int x = l; x < rr; ++x)
                    if (ink.at(x, y)) return !ink.ruleRow(y, l, rr);
                return false;
            };
            while (top > std::max(0, run.top - kReach) && inkedRow(top - 1)) --top;
            while (bottom < std::min(picture.height, run.bottom + kReach) && inkedRow(bottom)) ++bottom;
            const rec::Rect line{l, top, rr - l, bottom - top};
            if (lines.empty() || !(lines.back() == line)) lines.push_back(line);
            left = -1;
        };
        for (int x = r.x; x < r.right(); ++x) {
            if (ruled[static_cast<std::size_t>(x - r.x)]) {
                close();
                continue;
            }
            if (!ink.inColumn(x, run.top, run.bottom)) continue;
            if (left >= 0 && x - right > gap) close();
            if (left < 0) left = x;
            right = x + 1;
        }
        close();
    }
    return lines;
}

}  // namespace screen_text
