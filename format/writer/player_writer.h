#pragma once
// Assembling a player file: a prefix (the player program, or nothing), then the
// sections; a multi-section player adds the section table and its trailer.
#include <cstdint>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/writer/section_writer.h"

namespace rec {

struct PlayerSection {
    std::string caption;  // GB2312 bytes, at most 51; multi-section players only
    const SectionWriter* writer;
};

struct PlayerFileOptions {
    bool multiSection = false;
    // Multi-section only: write every section as if it had begun this many bytes
    // further on, as when sections are moved after writing; readers must rebase.
    std::int32_t recordedShift = 0;
};

std::vector<std::uint8_t> writePlayerFile(Bytes prefix, const std::vector<PlayerSection>& sections,
                                          const PlayerFileOptions& options);

}  // namespace rec
