/*
 * Reduces 24-bit colours to at most 256 palette entries and turns pictures into indexes. Counting
 * feeds two tables at once: a histogram with colour sums, and a hash set of distinct colours that
 * is given up past 256. Building takes the set as it stands if it fits, else cuts the histogram
 * into boxes and averages each. The palette then finds a pixel's index in a hash table, or through
 * a cache in front of a full search. Mapping fills that cache, so one Palette must not map on two
 * threads at once.
 */
#include "tools/rectool/export/gif_palette.h"

#include <algorithm>
#include <limits>

namespace rectool {

namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit colour
constexpr int kExactSlots = 1024;              // four times the most colours kept exactly
constexpr int kBinBits = 6;
constexpr int kBins = 1 << (3 * kBinBits);
constexpr int kCacheBits = 16;

int red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

// The product wraps at 32 bits and its top 10 bits are the slot, 0..1023. The 10 must change
// together with kExactSlots.
std::size_t slotOf(std::uint32_t rgb) {
    return (rgb * 2654435761u) >> (32 - 10);
}

// Keeps the top six bits of each channel, red highest: 0xFF8000 gives 63, 32 and 0, so bin 63 *
// 4096 + 32 * 64 = 260096.
std::size_t binOf(std::uint32_t rgb) {
    constexpr int drop = 8 - kBinBits;
    return (static_cast<std::size_t>(red(rgb) >> drop) << (2 * kBinBits)) |
           (static_cast<std::size_t>(green(rgb) >> drop) << kBinBits) | static_cast<std::size_t>(blue(rgb) >> drop);
}

// A box of the median cut: histogram bins [begin, end) of a shared array.
struct Box {
    std::size_t begin, end;
    std::uint64_t count;
    int lo[3], hi[3];
    int longestAxis() const {
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
        return axis;
    }
    // Zero once the box spans a single bin, since no two entries share all three coordinates; such
    // a box cannot be split.
    std::uint64_t score() const {
        const int axis = longestAxis();
        return count * static_cast<std::uint64_t>(hi[axis] - lo[axis]);
    }
};

struct Entry {
    int channel[3];  // bin coordinates
    std::uint64_t count, sum[3];
};

Box makeBox(const std::vector<Entry>& entries, std::size_t begin, std::size_t end) {
    // The bounds start inverted, beyond the bin coordinates 0..63, so the first entry sets both.
    Box box{begin, end, 0, {255, 255, 255}, {0, 0, 0}};
    for (std::size_t i = begin; i < end; ++i) {
        box.count += entries[i].count;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = std::min(box.lo[a], entries[i].channel[a]);
            box.hi[a] = std::max(box.hi[a], entries[i].channel[a]);
        }
    }
    return box;
}

}  // namespace

PaletteBuilder::PaletteBuilder() : bins_(kBins), exact_(kExactSlots, kEmpty) {}

void PaletteBuilder::count(std::uint32_t argb, std::uint64_t times) {
    const std::uint32_t rgb = argb & 0xFFFFFFu;
    Bin& bin = bins_[binOf(rgb)];
    bin.count += times;
    bin.red += times * static_cast<std::uint64_t>(red(rgb));
    bin.green += times * static_cast<std::uint64_t>(green(rgb));
    bin.blue += times * static_cast<std::uint64_t>(blue(rgb));
    // The 257th colour is still stored and makes this true; from then on only the histogram
    // counts. At most 257 of the 1024 slots are thus filled, which is why the probing below always
    // ends.
    if (distinct_ > 256) return;
    for (std::size_t slot = slotOf(rgb);; slot = (slot + 1) % kExactSlots) {
        if (exact_[slot] == rgb) return;
        if (exact_[slot] == kEmpty) {
            exact_[slot] = rgb;
            ++distinct_;
            return;
        }
    }
}

Palette PaletteBuilder::build() const {
    std::vector<std::uint32_t> colours;
    if (distinct_ <= 256) {
        for (const std::uint32_t c : exact_)
            if (c != kEmpty) colours.push_back(c);
        // Sorted so that the indexes depend on the colours alone, not on the order in which they
        // were met or hashed.
        std::sort(colours.begin(), colours.end());
        return Palette(colours, true);
    }

    std::vector<Entry> entries;
    for (std::size_t i = 0; i < bins_.size(); ++i) {
        const Bin& b = bins_[i];
        if (b.count == 0) continue;
        // Takes the bin number apart again, the reverse of binOf().
        entries.push_back(Entry{
            {static_cast<int>(i >> (2 * kBinBits)), static_cast<int>((i >> kBinBits) & 63), static_cast<int>(i & 63)},
            b.count,
            {b.red, b.green, b.blue}});
    }
    std::vector<Box> boxes{makeBox(entries, 0, entries.size())};
    while (boxes.size() < 256) {
        // The box with most pixels over the widest range: where one colour
        // would be furthest off for the most pixels.
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.score() < b.score(); });
        // Only single bins are left. More than 256 colours can share far fewer bins, as one bin
        // covers 64 of them, so the palette may stay below 256 entries.
        if (widest->score() == 0) break;
        // A copy, because *widest is overwritten before box.end is needed for the second half.
        const Box box = *widest;
        const int axis = box.longestAxis();
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = entries.begin() + static_cast<std::ptrdiff_t>(box.end);
        // Reorders entries within this box only, so the ranges of the other boxes stay valid.
        std::sort(first, last, [axis](const Entry& a, const Entry& b) { return a.channel[axis] < b.channel[axis]; });
        // Split at the weighted median, keeping a bin on each side.
        std::uint64_t below = 0;
        std::size_t split = box.begin + 1;
        // Stops one short of the end so the upper half is never empty. Counts 5, 1, 1, 1 split
        // after the first bin (5 * 2 >= 8); counts 1, 1, 1, 5 never get there and split before the
        // last.
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            below += entries[i].count;
            split = i + 1;
            if (below * 2 >= box.count) break;
        }
        *widest = makeBox(entries, box.begin, split);
        boxes.push_back(makeBox(entries, split, box.end));
    }
    for (const Box& box : boxes) {
        std::uint64_t sum[3] = {0, 0, 0};
        for (std::size_t i = box.begin; i < box.end; ++i)
            for (int a = 0; a < 3; ++a) sum[a] += entries[i].sum[a];
        std::uint32_t c = 0;
        // The average of the full 8-bit values, not the bin's centre, rounded to nearest: a sum of
        // 7 over 2 pixels gives (7 + 1) / 2 = 4.
        for (int a = 0; a < 3; ++a) c = (c << 8) | static_cast<std::uint32_t>((sum[a] + box.count / 2) / box.count);
        colours.push_back(c);
    }
    return Palette(colours, false);
}

Palette::Palette(const std::vector<std::uint32_t>& colours, bool exact)
    : size_(static_cast<int>(colours.size())), exact_(exact) {
    // Entries past size_ stay opaque black, and nearest() never looks at them.
    entries_.fill(0xFF000000u);
    for (int i = 0; i < size_; ++i)
        entries_[static_cast<std::size_t>(i)] = 0xFF000000u | colours[static_cast<std::size_t>(i)];
    if (exact_) {
        keys_.assign(kExactSlots, kEmpty);
        values_.assign(kExactSlots, 0);
        // Must hash and probe just as lookup() does, or stored colours would not be found.
        for (int i = 0; i < size_; ++i) {
            const std::uint32_t rgb = colours[static_cast<std::size_t>(i)];
            std::size_t slot = slotOf(rgb);
            while (keys_[slot] != kEmpty) slot = (slot + 1) % kExactSlots;
            keys_[slot] = rgb;
            values_[slot] = static_cast<std::uint8_t>(i);
        }
    } else {
        // kEmpty is no 24-bit colour, so a slot not yet used can never pass for a hit.
        cacheKeys_.assign(std::size_t{1} << kCacheBits, kEmpty);
        cacheValues_.assign(std::size_t{1} << kCacheBits, 0);
    }
}

void Palette::map(const rec::Image& picture, std::uint8_t* indexes, int linesize) {
    // Screens repeat a colour along a row: look up only where it changes.
    std::uint32_t previous = kEmpty;
    std::uint8_t index = 0;
    // `previous` carries over from one row to the next, and its starting value forces a lookup for
    // the first pixel.
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* row = picture.row(y);
        std::uint8_t* out = indexes + static_cast<std::ptrdiff_t>(y) * linesize;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t rgb = row[x] & 0xFFFFFFu;
            if (rgb != previous) {
                index = lookup(rgb);
                previous = rgb;
            }
            out[x] = index;
        }
    }
}

std::uint8_t Palette::lookup(std::uint32_t rgb) {
    if (exact_) {
        for (std::size_t slot = slotOf(rgb);; slot = (slot + 1) % kExactSlots) {
            if (keys_[slot] == rgb) return values_[slot];
            if (keys_[slot] == kEmpty) return nearest(rgb);  // a colour that was never counted
        }
    }
    // A direct-mapped cache of exact nearest colours: screens reuse few.
    const std::size_t slot = (rgb * 2654435761u) >> (32 - kCacheBits);
    // Colours sharing a slot replace each other. The whole colour is compared, so a clash costs
    // another search but never gives a wrong index.
    if (cacheKeys_[slot] != rgb) {
        cacheKeys_[slot] = rgb;
        cacheValues_[slot] = nearest(rgb);
    }
    return cacheValues_[slot];
}

// Squared distance in plain RGB, at most 3 * 255 * 255 = 195075, so int is wide enough. The strict
// comparison gives ties to the lowest index.
std::uint8_t Palette::nearest(std::uint32_t rgb) const {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < size_; ++i) {
        const std::uint32_t c = entries_[static_cast<std::size_t>(i)];
        const int dr = red(c) - red(rgb), dg = green(c) - green(rgb), db = blue(c) - blue(rgb);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace rectool
