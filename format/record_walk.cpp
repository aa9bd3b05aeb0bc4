/*
 * Finds how far a section's records read in order.
 */
#include "format/record_walk.h"

#include "format/frame_reader.h"

namespace rec {

std::optional<RecordFault> firstBadRecord(Bytes file, const Section& section) {
    // Declared outside the try so the handler knows the failing record; earlier failures give 0.
    std::int32_t k = 0;
    try {
        FrameReader reader(file, section);
        reader.seekToFirstRecord();
        for (; k < section.header.frameCount; ++k) reader.readRecord(k);
    } catch (const FormatError& e) {
        return RecordFault{k, e.what()};
    }
    return std::nullopt;
}

}  // namespace rec
