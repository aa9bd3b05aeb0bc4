#include "screen_text/steady_caret.h"

#include <algorithm>

#include "screen_text/whole_lines.h"

namespace screen_text {
namespace {

// Of a column of a block, this share of the line's rows is ink; a glyph's
// columns leave more of the line (above, below, inside) to the ground.
constexpr int kSolidPercent = 85;

}  // namespace

bool clearSteadyCaret(rec::Image& image, const rec::Rect& line, std::uint32_t ground) {
    const rec::Rect l = line.clipped(image.width, image.height);
    if (l.height < 6) return false;
    auto inkRows = [&](int x) {
        int n = 0;
        for (int y = l.y; y < l.bottom(); ++y) n += isInk(image.at(x, y), ground) ? 1 : 0;
        return n;
    };
    int right = l.right() - 1;
    while (right >= l.x && inkRows(right) == 0) --right;
    int left = right;
    while (left > l.x && inkRows(left - 1) * 100 >= l.height * kSolidPercent) --left;
    const int width = right - left + 1;
    if (right < l.x || inkRows(right) * 100 < l.height * kSolidPercent) return false;
    // About a letter wide: no thinner than a third of the line's height (a
    // bar could be an l), no wider than the line is high.
    if (width * 3 < l.height || width > l.height) return false;
    // On its own: ground before it, not the end of a bold letter.
    if (left > l.x && inkRows(left - 1) > l.height / 2) return false;
    for (int y = l.y; y < l.bottom(); ++y) std::fill(image.row(y) + left, image.row(y) + right + 1, ground);
    return true;
}

}  // namespace screen_text
