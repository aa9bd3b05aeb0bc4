#include "player_writer.h"

#include <stdexcept>

#include "byte_writer.h"
#include "container.h"

namespace rec {

std::vector<std::uint8_t> writePlayerFile(Bytes prefix, const std::vector<PlayerSection>& sections,
                                          const PlayerFileOptions& options) {
    if (sections.empty() || (!options.multiSection && sections.size() != 1) || sections.size() > kMaxSections)
        throw std::invalid_argument("a player holds one section, or 1 to 50 in a multi-section player");
    std::vector<std::uint8_t> out(prefix.begin(), prefix.end());
    ByteWriter w(out);
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    for (const PlayerSection& s : sections) {
        const auto start = static_cast<std::int32_t>(out.size());
        const std::int32_t recordedAt = options.multiSection ? start + options.recordedShift : start;
        w.bytes(s.writer->finish(recordedAt));
        ranges.emplace_back(start, static_cast<std::int32_t>(out.size()));
    }
    if (!options.multiSection) return out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        w.text(sections[i].caption, 52);
        w.i32(ranges[i].first);
        w.i32(ranges[i].second);
        w.zeros(20);
    }
    w.zeros(12);
    w.i32(static_cast<std::int32_t>(sections.size()));
    w.zeros(40);
    w.bytes(kBundleTag);
    w.zeros(2);
    return out;
}

}  // namespace rec
