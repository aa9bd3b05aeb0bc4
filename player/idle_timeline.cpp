#include "player/idle_timeline.h"

#include <algorithm>
#include <cmath>

#include "format/format_error.h"
#include "format/frame_reader.h"
#include "format/pcm_wav.h"

namespace player {

std::vector<bool> silentFrames(rec::Bytes wav, std::int32_t intervalMs, std::int32_t frameCount) {
    std::vector<bool> silent(static_cast<std::size_t>(std::max(frameCount, 0)), true);
    if (wav.empty() || frameCount <= 0) return silent;
    const auto pcm = rec::readPcmWav(wav);
    if (!pcm) return std::vector<bool>(silent.size(), false);
    // Window by window; a window counts for every frame whose time it touches.
    const std::int64_t window = std::max<std::int64_t>(pcm->rate / 100, 1);
    const double power = std::pow(10.0, kSilenceDbfs / 10);  // the mean square at the threshold
    const std::int64_t frames = pcm->frames();
    for (std::int64_t start = 0; start < frames; start += window) {
        const std::int64_t end = std::min(start + window, frames);
        double sum = 0;
        for (std::int64_t i = start * pcm->channels; i < end * pcm->channels; ++i) {
            const double v = pcm->sample(i);
            sum += v * v;
        }
        // The last window may be shorter than the others.
        if (sum < power * static_cast<double>((end - start) * pcm->channels)) continue;
        // The frames whose time [k x interval, (k + 1) x interval) meets the window.
        const std::int64_t firstMs = start * 1000 / pcm->rate, lastMs = (end * 1000 - 1) / pcm->rate;
        const std::int64_t first = firstMs / intervalMs,
                           last = std::min<std::int64_t>(lastMs / intervalMs, frameCount - 1);
        for (std::int64_t k = first; k <= last; ++k) silent[static_cast<std::size_t>(k)] = false;
    }
    return silent;
}

std::vector<IdleCut> idleCuts(rec::Bytes file, const rec::Section& section, rec::Bytes wav, std::int64_t limitMs) {
    const rec::StreamHeader& h = section.header;
    const std::int32_t n = h.frameCount, interval = h.frameInterval;
    std::vector<IdleCut> cuts;
    if (limitMs <= 0 || n < 3 || interval <= 0) return cuts;

    // Which records change what the screen shows.
    std::vector<bool> changes(static_cast<std::size_t>(n), true);
    try {
        rec::FrameReader reader(file, section);
        reader.seekToFirstRecord();
        rec::CursorPosition before{};
        for (std::int32_t k = 0; k < n; ++k) {
            const rec::FrameRecord r = reader.readRecord(k);
            const bool moved = h.hasCursor() && k > 0 && (r.cursor.x != before.x || r.cursor.y != before.y);
            changes[static_cast<std::size_t>(k)] = k == 0 || !r.blocks.empty() || !r.cursorImage.empty() || moved;
            before = r.cursor;
        }
    } catch (const rec::FormatError&) {
        // The records from the one that does not read on count as changes:
        // nothing is cut there (they were left true).
    }
    if (section.options.hasMarkList)
        for (std::int32_t k : rec::markedFrames(section.marks, n)) changes[static_cast<std::size_t>(k)] = true;
    const std::vector<bool> silent = silentFrames(wav, interval, n);
    for (std::int32_t k = 0; k < n; ++k)
        if (!silent[static_cast<std::size_t>(k)]) changes[static_cast<std::size_t>(k)] = true;

    // Each still: frame a's picture shows until b, the next change (or the
    // end, where the last two records are never passed over).
    const std::int64_t keep = std::max<std::int64_t>(1, (limitMs + interval / 2) / interval);
    for (std::int32_t a = 0; a < n;) {
        std::int32_t b = a + 1;
        while (b < n && !changes[static_cast<std::size_t>(b)]) ++b;
        const std::int32_t lastPassable = b < n ? b - 1 : n - 3;
        const std::int64_t count = std::min<std::int64_t>(b - a - keep, lastPassable - a);
        if (count > 0) cuts.push_back({a + 1, static_cast<std::int32_t>(count)});
        a = b;
    }
    return cuts;
}

}  // namespace player
