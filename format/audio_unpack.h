#pragma once
// Unpacking a section's audio chunk into the WAV file it holds.
//
// The chunk lies between a section's streamLink and its frame data. Its coding
// comes from the section's play settings: 1 stored, 2 zlib chunks, any other
// value Huffman. Decoded bytes go to an AudioSink in the pieces the player has
// always used (10000 bytes for stored and Huffman, one inflated chunk for zlib),
// and an optional AudioProgress sees the same steps as the progress window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/audio_sink.h"
#include "format/byte_reader.h"

namespace rec {

// Mirrors the progress window; either callback may be empty.
struct AudioProgress {
    // Once the leading count has been read and accepted: the bar's maximum, the
    // number of steps + 1 (L / 10000 stored, C zlib, N / 10000 Huffman).
    std::function<void(int maximum)> begin;
    // After each step: the bar's position, exactly as the player sets it
    // (stored: i after piece i; zlib: i after chunk i; Huffman: 1, 2, ... after
    // each full 10000-byte piece that is not the end of the track).
    std::function<void(int position)> step;
};

struct AudioUnpackResult {
    int code;             // 1 written, -1 failed
    std::string message;  // empty on success; "解压缩2失败" or one line naming the bad field
};

// `chunk` is the audio chunk exactly: from sectionStart + 4 to the frame data.
// On failure the sink may already hold part of the track.
AudioUnpackResult unpackAudio(Bytes chunk, std::int32_t audioCoding, AudioSink& sink,
                              const AudioProgress* progress = nullptr);

// How many tracks this process has begun to unpack: the export's tests and
// figures count that a section's sound is unpacked once.
std::int64_t audioUnpackings();

// The first `size` bytes of the WAV file the chunk holds (fewer when it is
// shorter or stops unpacking before): its header, read without unpacking the
// rest of the track. Not counted as an unpacking.
std::vector<std::uint8_t> unpackAudioHead(Bytes chunk, std::int32_t audioCoding, std::size_t size);

// Limits of the chunk layouts.
inline constexpr std::size_t kAudioPiece = 10000;           // stored and Huffman pieces
inline constexpr std::int32_t kAudioZlibMaxInput = 100000;  // S of one zlib chunk
inline constexpr std::size_t kAudioZlibMaxOutput = 125000;  // inflated size of one chunk
inline constexpr int kAudioTreeNodes = 511;                 // Huffman nodes; 510 is the root
inline constexpr std::size_t kAudioTreeBytes = 511 * 16;

}  // namespace rec
