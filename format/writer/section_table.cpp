/*
 * Writes entries of 52 + 4 + 4 + 20 bytes, cutting captions to 51 bytes so a NUL ends them, then
 * the trailer.
 */
#include "format/writer/section_table.h"

#include "format/container.h"

namespace rec {

void writeSectionTable(ByteWriter& w, const std::vector<TableEntry>& entries) {
    for (const TableEntry& e : entries) {
        w.text(e.caption, 52);
        w.i32(e.sectionStart);
        w.i32(e.sectionEnd);
        w.zeros(20);  // not read by players
    }
    w.zeros(12);
    w.i32(static_cast<std::int32_t>(entries.size()));
    w.zeros(40);
    w.bytes(kBundleTag);
    w.zeros(2);
}

}  // namespace rec
