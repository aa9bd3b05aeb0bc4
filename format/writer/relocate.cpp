/*
 * Copies sections byte for byte out of an existing file and patches the offsets that depend on
 * their position, without decoding any frames. Bundling appends each copy at the current end of
 * the output, so that length is both the new start passed to the relocation and the start entered
 * in the table.
 */
#include "format/writer/relocate.h"

#include "format/container.h"
#include "format/writer/byte_writer.h"
#include "format/writer/section_table.h"

namespace rec {

std::vector<std::uint8_t> relocateSection(Bytes file, const Section& s, std::int64_t newStart) {
    Bytes src = file.subspan(static_cast<std::size_t>(s.entry.sectionStart),
                             static_cast<std::size_t>(s.entry.sectionEnd - s.entry.sectionStart));
    std::vector<std::uint8_t> out(src.begin(), src.end());
    ByteWriter w(out);
    // Zero means the section has no audio and must stay zero. Otherwise the distance from section
    // start to frame data is kept: a section at 1000 with frame data at 1500, moved to 3000, gets
    // 3500.
    if (s.streamLink != 0)
        w.patchI32(0, static_cast<std::int32_t>(newStart + (s.frameDataStart - s.entry.sectionStart)));
    // The field follows the first 28 bytes of the tail, so it is located from the end of the
    // section.
    w.patchI32(out.size() - kSectionTailSize + 28, static_cast<std::int32_t>(newStart));
    return out;
}

std::vector<std::uint8_t> bundleSections(Bytes program, Bytes file, const std::vector<Section>& sections,
                                         bool multiSection) {
    // Summed in 64 bits and checked before anything is copied, so the casts to int32 below can't
    // overflow.
    std::int64_t total = static_cast<std::int64_t>(program.size());
    for (const Section& s : sections) total += s.entry.sectionEnd - s.entry.sectionStart;
    if (multiSection) total += static_cast<std::int64_t>(kSectionEntrySize * sections.size() + kBundleTrailerSize);
    if (total > 0x7FFFFFFF) throw FormatError("the bundled player would pass 2 GiB, which its offsets cannot address");
    if (sections.empty() || sections.size() > kMaxSections || (!multiSection && sections.size() != 1))
        throw FormatError("a player holds one section, or 1 to 50 in a multi-section player");

    std::vector<std::uint8_t> out(program.begin(), program.end());
    out.reserve(static_cast<std::size_t>(total));
    ByteWriter w(out);
    std::vector<TableEntry> table;
    for (const Section& s : sections) {
        const auto start = static_cast<std::int32_t>(out.size());
        w.bytes(relocateSection(file, s, start));
        table.push_back({s.entry.caption, start, static_cast<std::int32_t>(out.size())});
    }
    if (!multiSection) return out;
    writeSectionTable(w, table);
    return out;
}

}  // namespace rec
