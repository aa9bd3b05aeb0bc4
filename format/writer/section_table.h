#pragma once
// The end of a multi-section player: one 80-byte entry per section (caption,
// start, end) and the 68-byte trailer with the section count and "vidpakedj".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/writer/byte_writer.h"

namespace rec {

struct TableEntry {
    std::string caption;  // GB2312 bytes, at most 51
    std::int32_t sectionStart;
    std::int32_t sectionEnd;
};

void writeSectionTable(ByteWriter& w, const std::vector<TableEntry>& entries);

}  // namespace rec
