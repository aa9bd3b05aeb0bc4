#pragma once
// The two text lists of a section: the key-frame list (pairs of lines: frame
// number, record offset from the frame data start) and the mark list (records of
// eight lines: frame, x, y, kind, four unread lines).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

// Splits a text into lines: a line ends at CR, LF or CR LF, a NUL ends the text,
// and the final line break adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// Joins lines, each ended by CR LF (how recordings store them).
std::string joinLines(const std::vector<std::string>& lines);

// A whole-number text as the original string-to-integer conversion takes it:
// leading blanks, an optional sign, decimal digits or hexadecimal after "$" or
// "0x"; nothing may follow. Empty when the text is not such a number or does not
// fit 32 bits.
std::optional<std::int32_t> parseInt(std::string_view text);

struct KeyFrame {
    std::int32_t frame;
    std::int32_t offset;  // of the frame's record, from the frame data start
};

struct MarkRecord {
    std::string frameText;  // names a frame only as its decimal text
    std::string xText, yText;
    std::string kind;                 // "2" yellow, "3" double red ring, anything else red
    std::vector<std::string> unread;  // lines 4 to 7, kept for rewriting
    std::optional<std::int32_t> x() const { return parseInt(xText); }
    std::optional<std::int32_t> y() const { return parseInt(yText); }
};

// The whole records of a mark list (a last one cut short is left out);
// `clickMarks` (click_marks.h) types them.
std::vector<MarkRecord> markRecords(const std::vector<std::string>& lines);

}  // namespace rec
