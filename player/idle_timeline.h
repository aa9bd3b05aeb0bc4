#pragma once
// Still and silent stretches of a section, and how an idle limit shortens
// them. A stretch is a run of records that change nothing: no block, no new
// cursor image, the cursor where it was, no click mark, and the sound (if the
// section has any) silent all the while. The picture before the run then
// stays on the screen from its own frame to the run's end; when that lasts
// longer than the limit, records at the run's start are passed over so that it
// lasts about the limit (whole frames), and the sound is cut with them, where
// it is silent. Worked out once, when a section opens.
//
// Silence: every 10 ms of the track in the frame's time has an RMS level below
// -45 dBFS. A track that is not linear PCM or float cannot be measured and
// counts as sound throughout (nothing is cut while it plays).
#include <cstdint>
#include <vector>

#include "format/byte_reader.h"
#include "format/section.h"

namespace player {

inline constexpr double kSilenceDbfs = -45;

// After the frame before `from` is shown, the records from `from` on, `count`
// of them, are passed over.
struct IdleCut {
    std::int32_t from = 0, count = 0;
    bool operator==(const IdleCut&) const = default;
};

// The cuts of section `section` of `file`, in frame order; `wav` is its track
// (empty: no sound). `limitMs` > 0. A record that does not read ends the
// search (the frame step will say what is wrong with it).
std::vector<IdleCut> idleCuts(rec::Bytes file, const rec::Section& section, rec::Bytes wav, std::int64_t limitMs);

// Which frames of a section's time are silent, at `intervalMs` a frame.
std::vector<bool> silentFrames(rec::Bytes wav, std::int32_t intervalMs, std::int32_t frameCount);

}  // namespace player
