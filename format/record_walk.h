#pragma once
// How far a section plays: its frame records read one after the other, as the
// player's frame steps read them, up to the first that does not read. A
// recording listed as playable must play to its end; one that fails part way
// plays up to there and then says why.
#include <cstdint>
#include <optional>
#include <string>

#include "format/byte_reader.h"
#include "format/section.h"

namespace rec {

struct RecordFault {
    std::int32_t frame = 0;  // the first record that does not read
    std::string message;     // the library's line, naming the section and the record
};

// The first record of the section whose structure does not read, if any.
// Payloads are not decoded: a payload that fails to decode is said and played
// over by the player, never the end of playing.
std::optional<RecordFault> firstBadRecord(Bytes file, const Section& section);

}  // namespace rec
