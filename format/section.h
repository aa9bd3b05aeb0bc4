#pragma once
// One section of a player file, read from both ends: the blocks before its end
// (tail, play settings, key-frame list, mark list) and the 160 bytes that start
// its frame data (stream header and caption fields).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/click_marks.h"
#include "format/container.h"
#include "format/play_options.h"
#include "format/play_settings.h"
#include "format/stream_header.h"
#include "format/text_list.h"

namespace rec {

struct Section {
    int index = 0;
    SectionEntry entry;
    SectionTail tail;
    PlaySettings settings;
    PlayOptions options;  // the settings as the player reads them
    std::vector<std::string> keyFrameLines;
    std::vector<std::string> markLines;  // empty unless settings.hasMarkList == 1
    std::vector<KeyFrame> keyFrames;     // parsed pairs, each offset checked against the frame data
    std::vector<ClickMark> marks;        // typed from markLines, one a frame

    std::int32_t streamLink = 0;      // 0: no audio
    std::int64_t audioStart = 0;      // the audio chunk: [audioStart, frameDataStart)
    std::int64_t frameDataStart = 0;  // file offset of the stream header
    std::int64_t frameDataEnd = 0;    // where the text lists begin
    StreamHeader header;
    CaptionFields caption;

    bool hasAudio() const { return streamLink != 0; }
    Bytes audioChunk(Bytes file) const;
    Bytes frameData(Bytes file) const;  // from the stream header to the text lists
    std::string context() const { return "section " + std::to_string(index); }
};

// Reads and checks section `index` of the layout. Every length, offset and count
// is checked against the section before it is used; the error names the field.
// In a single-section player, whose tail has no tag, a tail and stream header
// that are not a recording's (the section start, the stream link, the picture
// size, frame count and interval) are NotARecording; anything after them is
// damage.
Result<Section> readSection(Bytes file, const PlayerLayout& layout, int index);

}  // namespace rec
