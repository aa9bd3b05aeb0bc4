#pragma once
// Writing a section's sound track into its track file before the section
// plays, with the progress window when the section asks for it.
#include <cstdint>
#include <functional>

#include "format/byte_reader.h"
#include "player/player_view.h"

namespace player {

struct TrackUnpacking {
    bool showProgress = false;  // the section's showProgress is 1
    int section = -1;           // 0-based in a multi-section player (the label names it), else -1
};

// Unpacks the audio chunk into the file that `openTrack` creates or truncates
// (a descriptor, or -1). Returns 1 when the track was written and -1 on
// failure, after showing the failure: "failed2" when the file cannot be created
// or closed, "解压缩2失败" when a zlib chunk does not inflate, or one line naming
// what is wrong with a malformed chunk. The caller then adds "读取声音失败" and
// plays the section without sound. Blocks the driving thread; the view's
// progress window hears every step.
int unpackTrack(const std::function<int()>& openTrack, rec::Bytes chunk, std::int32_t audioCoding,
                const TrackUnpacking& options, PlayerView& view);

}  // namespace player
