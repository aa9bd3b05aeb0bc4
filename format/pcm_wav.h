#pragma once
// The samples of a WAV file in linear PCM (8, 16, 24 or 32 bits) or 32-bit
// float, found by walking its chunks; other codings are not read here. Every
// length is checked against the file.
#include <cstdint>
#include <optional>

#include "format/byte_reader.h"

namespace rec {

struct PcmWav {
    int rate = 0, channels = 0, bits = 0;
    bool isFloat = false;
    Bytes data;  // the samples, interleaved, whole frames only
    std::int64_t frames() const { return static_cast<std::int64_t>(data.size()) / (channels * (bits / 8)); }
    // Sample `i` (interleaved index) as -1..1.
    double sample(std::int64_t i) const;
};

std::optional<PcmWav> readPcmWav(Bytes wav);

}  // namespace rec
