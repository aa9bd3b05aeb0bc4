#pragma once
// The virtual clock: plays one section (or frames of it) through the playback
// core with virtual timers, as fast as the machine goes, and hands every
// picture the window would show to a callback with the millisecond at which
// the window would show it. The timers follow the real ones' rules: the frame
// timer ticks every frame interval and the cursor timer every interval / steps
// from the clock's start, the frame tick first where both are due; a step takes
// no time, so no tick is ever missed. The section's first picture shows at 0 ms,
// frame k of a section (k >= 1, counted from the first frame shown) at k x
// interval, and the section ends at the tick after its last frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/playback_core.h"

namespace player {

struct VirtualPicture {
    std::int64_t ms = 0;
    const rec::Image* screen = nullptr;  // the composed picture, at the recorded size
    rec::Rect changed;
    std::int32_t frame = 0;  // the frame on screen
    bool frameStep = false;  // a frame step's picture (false: a cursor glide's step)
};

// A sound command with the millisecond of the virtual clock at which the player
// gives it: "open", "play" (from `fromMs` of the track, `tempo` times as fast
// with the pitch kept), "stop", "close".
struct SoundCommand {
    std::int64_t ms = 0;
    std::string command;
    std::int64_t fromMs = 0;
    double tempo = 1;
};

// What the section's opening holds once it is done: its sound track as the
// core unpacked it (empty: none, or one that did not unpack), read where it
// is, and its idle cuts under the limit, as the timeline keeps them.
struct OpenedSection {
    rec::Bytes track;
    std::span<const IdleCut> cuts;
};

struct VirtualOptions {
    int section = 0;
    // The playback rate and the idle limit, as the player takes them.
    double rate = 1;
    std::int64_t idleLimitMs = 0;
    // Frames [first, end) of the section; empty: the whole section.
    std::optional<std::pair<std::int32_t, std::int32_t>> range;
    Overlays overlays;
    PictureDrawer* drawer = nullptr;  // required
    // One picture a millisecond: where several come at the same time (a frame
    // step and the glide's sub-step that follows it), only the last, which is
    // what stays on screen, with every area they changed. A sub-step that
    // changes nothing is never reported; a frame step that changes nothing is
    // reported with an empty area.
    bool settledOnly = false;
    // Called once the section has opened, before its first picture is
    // reported: the driver takes what the opening holds instead of working
    // it out again (the export: the sound, the chapters' lengths).
    std::function<void(const OpenedSection&)> onOpened;
};

struct VirtualResult {
    bool ok = false;
    std::string error;       // when not ok: what is wrong with the file
    std::int64_t endMs = 0;  // when the last picture stops showing
    std::int32_t frameInterval = 0;
    std::vector<std::string> messages;  // message boxes the player would have shown
};

using PictureSink = std::function<void(const VirtualPicture&)>;
using SoundSink = std::function<void(const SoundCommand&)>;

// Plays `options.section` of `recording`. `stop`, when given, is asked between
// steps; true ends playback early (ok stays true, endMs is the time reached).
VirtualResult playVirtually(std::shared_ptr<const rec::Recording> recording, const VirtualOptions& options,
                            const PictureSink& onPicture, const SoundSink& onSound = {},
                            const std::function<bool()>& stop = {});

}  // namespace player
