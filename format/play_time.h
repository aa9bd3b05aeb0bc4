#pragma once
#include <cstdint>
#include <string>

namespace rec {

// The play time of n frames as "minutes:seconds", both decimal without leading
// zeros: 321 frames of 333 ms read "1:46". The product n x interval is taken in
// 64 bits so that long recordings do not wrap.
std::string formatPlayTime(std::int32_t frames, std::int32_t frameInterval);

}  // namespace rec
