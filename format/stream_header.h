#pragma once
// The 160 bytes at the start of a section's frame data: the 40-byte stream header
// and the caption fields that follow it. Frame record 0 begins right after them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/byte_reader.h"

namespace rec {

inline constexpr std::size_t kStreamHeaderSize = 40;
inline constexpr std::size_t kFrameRecordsOffset = 160;  // from the frame data start

// Largest picture we accept: the back buffer is allocated from these.
inline constexpr std::int32_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 40LL * 1024 * 1024;

struct StreamHeader {
    std::int32_t unread0 = 0;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    std::int32_t frameCount = 0;
    std::int32_t unread16 = 0;
    std::int32_t frameInterval = 0;  // milliseconds
    std::array<std::uint8_t, 12> unread24{};
    std::int32_t cursorRecorded = 0;  // 1: records carry the cursor fields

    bool hasCursor() const { return cursorRecorded == 1; }
};

struct CaptionFields {
    std::array<std::uint8_t, 20> unusedText1{};
    std::array<std::uint8_t, 20> unusedText2{};
    std::string captionText;  // GB2312 bytes, at most 40
    std::int32_t captionX = 0;
    std::int32_t captionY = 0;
    std::int32_t captionFontSize = 0;                                 // points
    std::string captionFontName;                                      // GB2312 bytes, at most 20
    std::int32_t captionFontColor = 0;                                // 0x00BBGGRR
    std::uint8_t bold = 0, italic = 0, underline = 0, strikeOut = 0;  // a style is set when its byte is 1
};

// Parses the 160 bytes (no checks: the caller validates the picture size etc.).
void parseStreamHeader(Bytes block160, StreamHeader& header, CaptionFields& caption);
void serializeStreamHeader(const StreamHeader& header, const CaptionFields& caption, std::vector<std::uint8_t>& out);

// The command-line play range "playfromto(a,b)": blanks around it and any letter
// case allowed, the closing parenthesis optional. Valid when 0 <= a < b < frameCount.
struct PlayRange {
    std::int32_t start;
    std::int32_t end;
};
std::optional<PlayRange> parsePlayRange(std::string commandLine, std::int32_t frameCount);

}  // namespace rec
