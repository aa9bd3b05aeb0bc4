#include "format/section.h"

#include <limits>

namespace rec {
namespace {

// Reads a length-prefixed text block that ends at `end` (its length word lies
// just before `end`); returns the text's first byte.
std::int64_t readTextBlock(Bytes file, std::int64_t end, std::int64_t floor, const std::string& ctx, const char* name,
                           std::vector<std::string>& lines) {
    if (end - 4 < floor) throw FormatError(ctx + ": no room for the length of the " + name);
    std::int32_t len = loadI32(file.data() + end - 4);
    std::int64_t start = end - 4 - static_cast<std::int64_t>(len);
    if (len < 0 || start < floor)
        throw FormatError(ctx + ": " + name + " of " + std::to_string(len) + " bytes does not fit the section");
    const char* text = reinterpret_cast<const char*>(file.data() + start);
    lines = splitLines(std::string_view(text, static_cast<std::size_t>(len)));
    return start;
}

// A section found without a tag is a recording only when its stream header
// is a screen recorder's: this, with the tail's numbers, is what an ordinary
// file's last bytes do not have (one of espeak's data files reads as a 2 x 65
// picture). A capture under 8 pixels a side shows nothing, and recorders take
// a picture every few seconds at most, far under an hour (tests hold frames
// for ten minutes, and for just over the longest period the player's timers
// take). A tagged player is a recording whatever its header says, held only
// to what can be played.
struct PictureBounds {
    std::int32_t minSide;
    std::int32_t maxInterval;  // ms
    const char* what;
};
constexpr PictureBounds kScreenPicture{8, 60 * 60 * 1000, "is not a screen recording's (8 to 16384 pixels a side)"};
constexpr PictureBounds kPlayablePicture{1, std::numeric_limits<std::int32_t>::max(),
                                         "is not supported (1 to 16384 per side)"};

// `room`: the bytes the frame records could have, were the text lists empty.
template <class Fault>
void checkPicture(const StreamHeader& h, const std::string& ctx, std::int64_t room, const PictureBounds& b) {
    if (h.frameWidth < b.minSide || h.frameHeight < b.minSide || h.frameWidth > kMaxPictureSide ||
        h.frameHeight > kMaxPictureSide || static_cast<std::int64_t>(h.frameWidth) * h.frameHeight > kMaxPicturePixels)
        throw Fault(ctx + ": picture size " + std::to_string(h.frameWidth) + " x " + std::to_string(h.frameHeight) +
                    " " + b.what);
    // Every record takes at least its 4-byte end marker.
    if (h.frameCount < 1 || h.frameCount > room / 4)
        throw Fault(ctx + ": frame count " + std::to_string(h.frameCount) + " does not fit the section's " +
                    std::to_string(room) + " bytes");
    if (h.frameInterval < 1 || h.frameInterval > b.maxInterval)
        throw Fault(ctx + ": frame interval " + std::to_string(h.frameInterval) + " ms is " +
                    (h.frameInterval < 1 ? "not positive" : "longer than an hour"));
}

// The tail's section start (checked by locateSections), the stream link and
// the stream header: what says a recording is here. `listsAt` is where the
// text lists end.
template <class Fault>
void readFrameDataStart(Bytes file, Section& s, std::int64_t listsAt, const PictureBounds& bounds) {
    const std::string ctx = s.context();
    const std::int64_t start = s.entry.sectionStart;
    // The frame data needs its 160 bytes, a record 0 and room for the length
    // of the key-frame list after it.
    const std::int64_t frameDataLimit = listsAt - 4;
    s.streamLink = loadI32(file.data() + start);
    s.audioStart = start + 4;
    if (s.streamLink == 0) {
        s.frameDataStart = start + 4;
    } else {
        s.frameDataStart = start + static_cast<std::int64_t>(s.streamLink) - s.tail.recordedStart;
        if (s.frameDataStart < start + 4 || s.frameDataStart + 160 + 8 > frameDataLimit)
            throw Fault(ctx + ": stream link " + std::to_string(s.streamLink) + " (recorded at " +
                        std::to_string(s.tail.recordedStart) + ") puts the frame data outside the section");
    }
    parseStreamHeader(file.subspan(static_cast<std::size_t>(s.frameDataStart), 160), s.header, s.caption);
    checkPicture<Fault>(s.header, ctx, frameDataLimit - s.frameDataStart - 160, bounds);
}

}  // namespace

Bytes Section::audioChunk(Bytes file) const {
    return file.subspan(static_cast<std::size_t>(audioStart), static_cast<std::size_t>(frameDataStart - audioStart));
}

Bytes Section::frameData(Bytes file) const {
    return file.subspan(static_cast<std::size_t>(frameDataStart),
                        static_cast<std::size_t>(frameDataEnd - frameDataStart));
}

Result<Section> readSection(Bytes file, const PlayerLayout& layout, int index) {
    return catchFormatError([&]() -> Section {
        if (index < 0 || index >= layout.sectionCount())
            throw FormatError("section " + std::to_string(index) + " does not exist (the player has " +
                              std::to_string(layout.sectionCount()) + ")");
        Section s;
        s.index = index;
        s.entry = layout.sections[static_cast<std::size_t>(index)];
        const std::string ctx = s.context();
        const std::int64_t end = s.entry.sectionEnd;  // checked by locateSections

        s.tail = parseSectionTail(file.subspan(static_cast<std::size_t>(end) - kSectionTailSize, kSectionTailSize));
        const std::int64_t settingsAt = end - static_cast<std::int64_t>(kSectionTailSize + kPlaySettingsSize);
        // A single-section player has no tag: its tail's numbers and stream
        // header say whether the file holds a recording at all. Past them,
        // and in a tagged player everywhere, what does not read is damage.
        if (layout.multiSection) readFrameDataStart<FormatError>(file, s, settingsAt, kPlayablePicture);
        else readFrameDataStart<NotARecording>(file, s, settingsAt, kScreenPicture);

        s.settings = PlaySettings::parse(file.subspan(static_cast<std::size_t>(settingsAt), kPlaySettingsSize));
        s.options = decodePlayOptions(s.settings);
        // The text lists lie between the frame data and the play settings.
        const std::int64_t floor = s.frameDataStart + 160 + 8;
        std::int64_t textStart = readTextBlock(file, settingsAt, floor, ctx, "key-frame list", s.keyFrameLines);
        if (s.options.hasMarkList) textStart = readTextBlock(file, textStart, floor, ctx, "mark list", s.markLines);
        s.frameDataEnd = textStart;
        const std::int64_t frameBytes = s.frameDataEnd - s.frameDataStart - 160;
        if (s.header.frameCount > frameBytes / 4)
            throw FormatError(ctx + ": frame count " + std::to_string(s.header.frameCount) +
                              " does not fit the frame data of " + std::to_string(frameBytes) + " bytes");

        for (std::size_t i = 0; i + 1 < s.keyFrameLines.size(); i += 2) {
            auto frame = parseInt(s.keyFrameLines[i]);
            auto offset = parseInt(s.keyFrameLines[i + 1]);
            if (!frame || !offset)
                throw FormatError(ctx + ": key-frame list line " + std::to_string(frame ? i + 2 : i + 1) +
                                  " is not a number");
            if (*frame < 0 || *frame >= s.header.frameCount || *offset < 160 ||
                *offset >= s.frameDataEnd - s.frameDataStart)
                throw FormatError(ctx + ": key frame " + std::to_string(i / 2) + " (frame " + std::to_string(*frame) +
                                  " at offset " + std::to_string(*offset) + ") lies outside the frame data");
            s.keyFrames.push_back({*frame, *offset});
        }
        s.marks = clickMarks(markRecords(s.markLines));
        return s;
    });
}

}  // namespace rec
