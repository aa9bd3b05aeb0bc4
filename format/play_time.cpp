/*
 * Multiplies frames by their interval in milliseconds, then cuts to whole minutes and seconds.
 */
#include "format/play_time.h"

namespace rec {

std::string formatPlayTime(std::int32_t frames, std::int32_t frameInterval) {
    std::int64_t ms = static_cast<std::int64_t>(frames) * frameInterval;
    return std::to_string(ms / 60000) + ":" + std::to_string((ms % 60000) / 1000);
}

}  // namespace rec
