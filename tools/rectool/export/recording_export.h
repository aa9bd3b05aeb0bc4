#pragma once
// rectool export: a recording played through the playback core's virtual clock
// and handed, picture by picture and sample by sample, to the video encoder.
// Every picture lasts from the moment the player shows it to the next one;
// sections follow one another, each a chapter; each section's sound starts
// where the player starts it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/playback_core.h"
#include "tools/rectool/common/play_request.h"
#include "tools/rectool/export/encode_settings.h"

namespace rectool {

// Without a section: every section.
struct ExportRequest : PlayRequest {
    std::string out;
    EncodeSettings encode;  // container, quality, fps
    player::Overlays overlays;
};

struct ExportFigures {
    std::int64_t pictures = 0;  // pictures handed to the encoder
    std::int64_t durationMs = 0;
};

// Progress after each picture: the milliseconds exported of the whole, and the
// pictures so far.
using ExportProgress = std::function<void(std::int64_t doneMs, std::int64_t totalMs, std::int64_t pictures)>;

// Throws FileError for a file that is not a recording, UsageError for a
// request the recording cannot meet, EncodeError from the encoder, and
// Interrupted (errors.h) when `stop` became true; OUT then does not exist.
ExportFigures exportRecording(const ExportRequest& request, const ExportProgress& progress,
                              const std::atomic<bool>& stop);

}  // namespace rectool
