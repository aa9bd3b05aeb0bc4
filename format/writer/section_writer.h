#pragma once
// Writing one section of a player file: frame records computed from successive
// pictures, the audio chunk, the stream header and caption fields, the text lists,
// the play settings and the tail.
#include <cstdint>
#include <optional>
#include <vector>

#include "format/image.h"
#include "format/play_settings.h"
#include "format/stream_header.h"
#include "format/text_list.h"

namespace rec {

struct SectionOptions {
    PlaySettings settings;  // imageCoding and audioCoding choose the codings; hasMarkList follows `marks`
    std::int32_t frameInterval = 100;
    bool cursorRecorded = true;
    CaptionFields caption;
    std::int32_t keyFrameSpacing = 0;  // a full-picture key frame every K frames; 0: frame 0 only
    std::vector<std::uint8_t> wav;     // the audio track as a WAV file; empty: no audio
    std::vector<MarkRecord> marks;
    int jpegQuality = 92;
};

struct CursorSample {
    std::int32_t x = 0, y = 0;
    std::vector<std::uint8_t> icon;  // a new cursor image (an icon file); empty: unchanged
};

class SectionWriter {
public:
    explicit SectionWriter(SectionOptions options);

    // Appends the next frame: its picture and, when the cursor is recorded, its
    // cursor. The first frame must bring a cursor image.
    void addFrame(const Image& picture, const CursorSample& cursor = {});

    std::int32_t frameCount() const { return frameCount_; }

    // The finished section, written as if it began at file offset recordedStart.
    std::vector<std::uint8_t> finish(std::int32_t recordedStart) const;

private:
    std::vector<std::uint8_t> encode(const Image& picture) const;

    SectionOptions opt_;
    std::vector<std::uint8_t> records_;  // the frame records, from frame data offset 160
    std::vector<KeyFrame> keyFrames_;
    std::vector<std::uint8_t> audioChunk_;
    std::vector<std::uint8_t> currentIcon_;
    Image previous_;
    std::int32_t frameCount_ = 0;
};

}  // namespace rec
