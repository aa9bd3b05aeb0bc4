/*
 * Lays the prefix and the finished sections end to end in one buffer, noting where each section
 * starts and ends. In a multi-section player those positions then become the table at the end.
 */
#include "format/writer/player_writer.h"

#include <stdexcept>

#include "format/container.h"
#include "format/writer/byte_writer.h"
#include "format/writer/section_table.h"

namespace rec {

std::vector<std::uint8_t> writePlayerFile(Bytes prefix, const std::vector<PlayerSection>& sections,
                                          const PlayerFileOptions& options) {
    if (sections.empty() || (!options.multiSection && sections.size() != 1) || sections.size() > kMaxSections)
        throw std::invalid_argument("a player holds one section, or 1 to 50 in a multi-section player");
    std::vector<std::uint8_t> out(prefix.begin(), prefix.end());
    ByteWriter w(out);
    std::vector<TableEntry> table;
    for (const PlayerSection& s : sections) {
        const auto start = static_cast<std::int32_t>(out.size());
        // The shift changes only the offsets written inside the section; the table keeps the real
        // position. With start 1000 and shift 200 the section records 1200 and the table 1000.
        const std::int32_t recordedAt = options.multiSection ? start + options.recordedShift : start;
        w.bytes(s.writer->finish(recordedAt));
        table.push_back({s.caption, start, static_cast<std::int32_t>(out.size())});
    }
    if (!options.multiSection) return out;
    writeSectionTable(w, table);
    return out;
}

}  // namespace rec
