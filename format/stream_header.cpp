/*
 * Reads the 160 bytes that open a section's frame data into two structs and writes them back, and
 * takes a play range out of command-line text. The reader works with fixed offsets while the
 * writer gets its layout from the order of its writes, so a change to one needs the matching
 * change in the other. Values are taken as stored; readSection has the picture size, frame count
 * and interval checked right after parsing.
 */
#include "format/stream_header.h"

#include <algorithm>

#include "format/text_encoding.h"
#include "format/text_list.h"
#include "format/writer/byte_writer.h"

namespace rec {

// The block must hold at least 160 bytes, because the loads go through a raw pointer.
void parseStreamHeader(Bytes b, StreamHeader& h, CaptionFields& c) {
    const std::uint8_t* p = b.data();
    h.unread0 = loadI32(p);
    h.frameWidth = loadI32(p + 4);
    h.frameHeight = loadI32(p + 8);
    h.frameCount = loadI32(p + 12);
    h.unread16 = loadI32(p + 16);
    h.frameInterval = loadI32(p + 20);
    std::copy_n(p + 24, 12, h.unread24.begin());
    h.cursorRecorded = loadI32(p + 36);
    std::copy_n(p + 40, 20, c.unusedText1.begin());
    std::copy_n(p + 60, 20, c.unusedText2.begin());
    // Bytes behind the first NUL of a text field are dropped here, so writing the struct back
    // cannot reproduce them.
    c.captionText = fieldText(b.subspan(80, 40));
    c.captionX = loadI32(p + 120);
    c.captionY = loadI32(p + 124);
    c.captionFontSize = loadI32(p + 128);
    c.captionFontName = fieldText(b.subspan(132, 20));
    c.captionFontColor = loadI32(p + 152);
    c.bold = p[156];
    c.italic = p[157];
    c.underline = p[158];
    c.strikeOut = p[159];
}

void serializeStreamHeader(const StreamHeader& h, const CaptionFields& c, std::vector<std::uint8_t>& out) {
    ByteWriter w(out);
    for (std::int32_t v : {h.unread0, h.frameWidth, h.frameHeight, h.frameCount, h.unread16, h.frameInterval}) w.i32(v);
    w.bytes(h.unread24);
    w.i32(h.cursorRecorded);
    w.bytes(c.unusedText1);
    w.bytes(c.unusedText2);
    w.text(c.captionText, 40, 40);
    w.i32(c.captionX);
    w.i32(c.captionY);
    w.i32(c.captionFontSize);
    w.text(c.captionFontName, 20, 20);
    w.i32(c.captionFontColor);
    for (std::uint8_t v : {c.bold, c.italic, c.underline, c.strikeOut}) w.u8(v);
}

std::optional<PlayRange> parsePlayRange(std::string s, std::int32_t frameCount) {
    // Trim every character with a code up to 32 from both ends, then fold A-Z.
    auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t lead = 0;
    while (lead < s.size() && blank(s[lead])) ++lead;
    s.erase(0, lead);
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');

    static constexpr std::string_view kOption = "playfromto(";
    if (s.size() < 15 || s.compare(0, kOption.size(), kOption) != 0) return std::nullopt;
    std::size_t comma = s.find(',', kOption.size());
    if (comma == std::string::npos) return std::nullopt;
    std::size_t close = s.find(')', comma + 1);
    std::string_view view(s);
    auto start = parseInt(view.substr(kOption.size(), comma - kOption.size()));
    // Without a closing parenthesis the second number runs to the end of the text; with one,
    // whatever follows it is ignored. "PlayFromTo(3,20)" gives 3 and 20, but "playfromto(3 ,20)"
    // gives nothing, as parseInt takes no blank after a number.
    auto end = parseInt(view.substr(comma + 1, close == std::string::npos ? std::string::npos : close - comma - 1));
    if (!start || !end) return std::nullopt;
    // Both ends are frame numbers, so with 20 frames (0,19) passes and (0,20) does not.
    if (*start < 0 || *start >= *end || *end >= frameCount) return std::nullopt;
    return PlayRange{*start, *end};
}

}  // namespace rec
