#pragma once
// Reads an exported file back through libavformat/libavcodec, as a player would.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "format/image.h"

struct AVFrame;

namespace exporttest {

struct Chapter {
    std::int64_t startMs, endMs;
    std::string title;
    bool operator==(const Chapter&) const = default;
};

struct Probe {
    std::string videoCodec, audioCodec;  // empty: no such stream
    int width = 0, height = 0;
    double durationMs = 0;
    int audioRate = 0;
    std::vector<Chapter> chapters;
};

struct DecodedPicture {
    rec::Image picture;  // opaque 0xFFRRGGBB, converted with the stream's tagged colour matrix
    std::int64_t ptsMs;
};

Probe probe(const std::string& path);
std::vector<DecodedPicture> decodeVideo(const std::string& path);
// Every video frame as the decoder gives it, one at a time, with its time in ms.
void forEachVideoFrame(const std::string& path, const std::function<void(const AVFrame&, std::int64_t ms)>& use);
// Each video packet's duration in the stream's time base (a GIF's: hundredths).
std::vector<std::int64_t> videoPacketDurations(const std::string& path);
// The video's key frames, by their times in ms.
std::vector<std::int64_t> videoKeyFramesMs(const std::string& path);
// Interleaved 16-bit samples, from the first one the decoder presents.
std::vector<std::int16_t> decodeAudio(const std::string& path);

}  // namespace exporttest
