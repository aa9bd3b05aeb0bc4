#pragma once
// Moving recordings from one player file into another: each section's bytes
// are copied to where they now lie, with the two offsets inside it that name
// its own position (streamLink and the tail's recordedStart) rewritten, so the
// result reads the same whether or not a reader rebases.
#include <cstdint>
#include <vector>

#include "format/byte_reader.h"
#include "format/section.h"

namespace rec {

// The bytes of `section` (read from `file`) as they must stand at `newStart`.
std::vector<std::uint8_t> relocateSection(Bytes file, const Section& section, std::int64_t newStart);

// A player file: `program` followed by the given sections of `file`. With one
// section and `multiSection` false, a single-section player; otherwise a
// multi-section player with the sections' captions. Throws FormatError when the
// result would pass 2 GiB, where offsets no longer fit.
std::vector<std::uint8_t> bundleSections(Bytes program, Bytes file, const std::vector<Section>& sections,
                                         bool multiSection);

}  // namespace rec
