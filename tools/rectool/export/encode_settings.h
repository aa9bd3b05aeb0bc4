#pragma once
// What an exported video is made of: container, codecs' quality, timing, sound.
#include <optional>
#include <string>

namespace rectool {

enum class Container { Mp4, WebM, Mkv, Gif };

struct EncodeSettings {
    Container container = Container::Mp4;
    // Mkv only: FFV1 in RGB and FLAC, every picture kept bit for bit.
    bool lossless = false;
    // -1: the container's default (see codec_setup.cpp).
    int crf = -1;
    // x264's preset name, or libvpx's cpu-used ("0".."8") for WebM. Empty: the default.
    std::string preset;
    // 0: one frame per picture change, millisecond timestamps. N: N frames a second.
    int fps = 0;
    int width = 0;
    int height = 0;
    // Input sound: interleaved signed 16-bit samples.
    bool audio = false;
    int sampleRate = 0;
    int channels = 0;
};

// The container named by OUT's extension (.mp4 .webm .mkv .gif, any case).
std::optional<Container> containerForPath(const std::string& out);

// Throws std::invalid_argument for settings no output can have.
void validateSettings(const EncodeSettings& settings);

}  // namespace rectool
