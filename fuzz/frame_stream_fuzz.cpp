// Walking a frame stream with the block codec or JPEG. The input is one byte of
// image coding, then frame data (stream header, caption fields, records); the
// picture is capped at 64 x 64 so that each input stays quick.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "format/recording_decoder.h"
#include "format/section.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + rec::kFrameRecordsOffset) return 0;
    rec::Bytes frameData(data + 1, size - 1);
    rec::Section s;
    s.settings.imageCoding = static_cast<std::int8_t>(data[0]) % 5;
    s.frameDataStart = 0;
    s.frameDataEnd = static_cast<std::int64_t>(frameData.size());
    rec::parseStreamHeader(frameData.first(rec::kFrameRecordsOffset), s.header, s.caption);
    s.header.frameWidth = std::clamp(s.header.frameWidth, 1, 64);
    s.header.frameHeight = std::clamp(s.header.frameHeight, 1, 64);
    s.header.frameCount = std::clamp(s.header.frameCount, 1, static_cast<std::int32_t>(frameData.size() / 4));
    (void)rec::catchFormatError([&] {
        rec::RecordingDecoder d(frameData, s);
        while (d.step()) {
        }
        return true;
    });
    return 0;
}
