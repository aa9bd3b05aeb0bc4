#pragma once
// What of a recording a command works on and how it is played: the file, a
// section, a range of frames, the speed and the idle limit. Read from the
// command line and checked against the recording here, once, for every
// command that takes them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/play_range.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/open_recording.h"

namespace rectool {

struct PlayRequest {
    std::string file;
    std::optional<int> section;                                  // empty: the command's default
    std::optional<std::pair<std::int32_t, std::int32_t>> range;  // frames A..B (both played) of one section
    // As the player plays them: faster or slower (the sound's pitch kept),
    // still and silent stretches shortened (0: kept).
    double rate = 1;
    std::int64_t idleLimitMs = 0;

    // The range as the player plays it: frames [A, B + 1) of the first
    // section chosen (numbered 0 among them); empty without --range.
    std::optional<player::PlayRange> playRange() const;
};

// FILE, and --section, --range, --speed and --idle-limit where given. Throws
// UsageError for a value that does not read.
PlayRequest readPlayRequest(const Args& args);

// What a command works on without --section.
enum class WithoutSection { First, Every };

// The sections the request names, read. Throws UsageError for a section the
// file does not have, a range outside its section or, of every section of
// several, a range without --section; FileError for a section that does not
// read (of every section: the recording refused as a whole, as the player
// refuses it).
std::vector<rec::Section> chosenSections(const OpenRecording& r, const PlayRequest& q, WithoutSection without);
// The same sections by their numbers in the recording, checked alike; they
// read, and the recording holds them where they are.
std::vector<int> chosenSectionIndexes(const OpenRecording& r, const PlayRequest& q, WithoutSection without);

}  // namespace rectool
