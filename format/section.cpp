#include "format/section.h"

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

void checkPicture(const StreamHeader& h, const std::string& ctx, std::int64_t frameBytes) {
    if (h.frameWidth < 1 || h.frameHeight < 1 || h.frameWidth > kMaxPictureSide || h.frameHeight > kMaxPictureSide ||
        static_cast<std::int64_t>(h.frameWidth) * h.frameHeight > kMaxPicturePixels)
        throw FormatError(ctx + ": picture size " + std::to_string(h.frameWidth) + " x " +
                          std::to_string(h.frameHeight) + " is not supported (1 to 16384 per side)");
    // Every record takes at least its 4-byte end marker.
    if (h.frameCount < 1 || h.frameCount > frameBytes / 4)
        throw FormatError(ctx + ": frame count " + std::to_string(h.frameCount) + " does not fit the frame data of " +
                          std::to_string(frameBytes) + " bytes");
    if (h.frameInterval < 1)
        throw FormatError(ctx + ": frame interval " + std::to_string(h.frameInterval) + " ms is not positive");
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
        const std::int64_t start = s.entry.sectionStart, end = s.entry.sectionEnd;  // checked by locateSections

        s.tail = parseSectionTail(file.subspan(static_cast<std::size_t>(end) - kSectionTailSize, kSectionTailSize));
        const std::int64_t settingsAt = end - static_cast<std::int64_t>(kSectionTailSize + kPlaySettingsSize);
        s.settings = PlaySettings::parse(file.subspan(static_cast<std::size_t>(settingsAt), kPlaySettingsSize));
        s.options = decodePlayOptions(s.settings);

        // The text lists lie between the frame data and the play settings; the
        // frame data needs at least its 160 bytes and a record 0.
        const std::int64_t floor = start + 4 + 160 + 8;
        std::int64_t textStart = readTextBlock(file, settingsAt, floor, ctx, "key-frame list", s.keyFrameLines);
        if (s.options.hasMarkList) textStart = readTextBlock(file, textStart, floor, ctx, "mark list", s.markLines);
        s.frameDataEnd = textStart;

        s.streamLink = loadI32(file.data() + start);
        s.audioStart = start + 4;
        if (s.streamLink == 0) {
            s.frameDataStart = start + 4;
        } else {
            s.frameDataStart = start + static_cast<std::int64_t>(s.streamLink) - s.tail.recordedStart;
            if (s.frameDataStart < start + 4 || s.frameDataStart + 160 + 8 > s.frameDataEnd)
                throw FormatError(ctx + ": stream link " + std::to_string(s.streamLink) + " (recorded at " +
                                  std::to_string(s.tail.recordedStart) + ") puts the frame data outside the section");
        }

        parseStreamHeader(file.subspan(static_cast<std::size_t>(s.frameDataStart), 160), s.header, s.caption);
        const std::int64_t frameBytes = s.frameDataEnd - s.frameDataStart - 160;
        checkPicture(s.header, ctx, frameBytes);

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
        s.marks = markRecords(s.markLines);
        return s;
    });
}

}  // namespace rec
