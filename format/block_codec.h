#pragma once
// The block image codec of recordings (coding kinds 1, 2 and 3).
//
// A payload is a run-length coding over 16-bit little-endian words, stored as is
// (kind 1) or behind a zlib layer with the unpacked size in front (kinds 2 and 3,
// decoded alike). The expanded words form a BMP file image, normally a bottom-up
// RGB565 bitmap with a 66-byte header part.
//
// Run-length coding: every word is a literal, except that from word 1 on the
// words 0, 0, n, v with n != 0 stand for n copies of v, where all four words lie
// inside the stream. Word 0 is always a literal.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/image.h"

namespace rec {

struct PictureDecode {
    bool ok = false;
    std::string message;        // on failure: the text the player shows the user
    int width = 0, height = 0;  // on success: the decoded picture's size
};

// The player's own texts for the two failures of the codec.
inline constexpr const char* kInflateFailedText = "高度无损解压缩出错";
inline constexpr const char* kOutputOverflowText = "解压缩1出错";

// How many 16-bit words the expanded BMP of a width x height picture may have: a
// 16-bit row padded to 4 bytes per line, plus 5,120 bytes for the headers.
// Callers pass 0 <= width, height <= 16384.
std::int64_t capacityWords(std::int32_t width, std::int32_t height);

// Decodes one payload of coding kind 1, 2 or 3. width and height only bound the
// output (capacityWords). On success target takes the picture (keeping its
// buffer when that is large enough). On failure target is unchanged and message
// holds the text to show: kInflateFailedText when the zlib layer fails (also
// for a payload too short to hold the unpacked size, or a negative size),
// kOutputOverflowText when the output has more words than the capacity, else the
// bitmap loader's message, or one naming a kind other than 1 to 3. Working
// bytes that the zlib stream falls short of unpackedSize + 1 are zeros. Reads
// nothing outside payload.
PictureDecode decodeBlockImage(Bytes payload, std::int32_t kind, std::int32_t width, std::int32_t height,
                               Image& target);

// The same decoding, drawn into `picture` with its top-left corner at (x, y),
// clipped, as decodeBlockImage and then drawImage would draw it. A picture that
// lies wholly inside goes straight into its rows (the usual case, and the quick
// one: no picture in between); any other goes through `scratch`. On failure
// `picture` is unchanged.
PictureDecode drawBlockImage(Bytes payload, std::int32_t kind, std::int32_t width, std::int32_t height, Image& picture,
                             int x, int y, Image& scratch);

// The run-length expansion alone, over the words of `stream` (a trailing odd byte
// is not a word). Returns false, leaving out empty, when the output would have
// more than maxWords words.
bool expandWords(Bytes stream, std::int64_t maxWords, std::vector<std::uint16_t>& out);

// Writer side. The run-length coding of words: runs become escapes (at most 65535
// words each), and no literal can be read back as an escape.
std::vector<std::uint8_t> encodeWords(std::span<const std::uint16_t> words);

// A payload of kind 1, 2 or 3 for picture, stored as an RGB565 BMP. Throws
// std::invalid_argument for other kinds.
std::vector<std::uint8_t> encodeBlockImage(const Image& picture, std::int32_t kind);

}  // namespace rec
