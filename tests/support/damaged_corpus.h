#pragma once
// Damaged recordings for the site's survey and its figures: two good players
// of our writer (one section; three, tagged), each copy with one to three
// bytes overwritten at random, half of them in the last 600 bytes, where the
// blocks that say what the file is lie. Every copy knows whether the bytes
// that tell a recording from an ordinary file came through: a single-section
// player's section start in its tail, its stream link and its stream header;
// a multi-section player's trailer and section table. A copy with those whole
// is a recording, damaged or not, and must never be taken for an ordinary
// file.
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/test_recordings.h"

namespace rec::testing {

struct DamagedFile {
    Blob bytes;
    bool recognisable = false;  // the bytes that say "a recording" are as written
};

// The byte ranges [from, to) of a good player that say a recording is there.
inline std::vector<std::pair<std::size_t, std::size_t>> recordingMarks(const Blob& good) {
    const auto r = opened(good);
    const std::size_t size = good.size();
    if (r->multiSection())
        return {{size - kBundleTrailerSize - kSectionEntrySize * static_cast<std::size_t>(r->sectionCount()), size}};
    const Section& s = r->section(0);
    const auto start = static_cast<std::size_t>(s.entry.sectionStart);
    const auto header = static_cast<std::size_t>(s.frameDataStart);
    return {{size - 16, size - 12}, {start, start + 4}, {header, header + kStreamHeaderSize}};
}

inline std::vector<DamagedFile> damagedCorpus(int count = 148) {
    SectionOptions o = windowedOptions(100);
    o.keyFrameSpacing = 4;
    const Blob goods[] = {singlePlayer(48, 32, 16, o), threeSectionPlayer(0)};
    const std::vector<std::pair<std::size_t, std::size_t>> marks[] = {recordingMarks(goods[0]),
                                                                      recordingMarks(goods[1])};
    std::mt19937 rng(23);
    std::vector<DamagedFile> corpus;
    for (int variant = 0; variant < count; ++variant) {
        const Blob& good = goods[variant % 2];
        DamagedFile d{good, true};
        for (int hits = 1 + variant % 3; hits > 0; --hits) {
            const std::size_t span = variant % 4 < 2 ? good.size() : 600;
            const auto value = static_cast<std::uint8_t>(rng());
            const std::size_t at = good.size() - 1 - rng() % span;
            d.bytes[at] = value;
            for (const auto& [from, to] : marks[variant % 2])
                if (at >= from && at < to && value != good[at]) d.recognisable = false;
        }
        corpus.push_back(std::move(d));
    }
    return corpus;
}

}  // namespace rec::testing
