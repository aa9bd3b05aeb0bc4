/*
 * Picks the container from the output path's extension and rejects settings out of bounds with
 * std::invalid_argument, stopping at the first one found; neither function keeps state or touches
 * the file.
 */
#include "tools/rectool/export/encode_settings.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace rectool {

std::optional<Container> containerForPath(const std::string& out) {
    const auto slash = out.find_last_of('/');
    const auto dot = out.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/clip" has its dot at 1 and its
    // slash at 3, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string ext = out.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "mp4") return Container::Mp4;
    if (ext == "webm") return Container::WebM;
    if (ext == "mkv") return Container::Mkv;
    if (ext == "gif") return Container::Gif;
    return std::nullopt;
}

void validateSettings(const EncodeSettings& s) {
    if (s.width <= 0 || s.height <= 0) throw std::invalid_argument("picture size must be positive");
    if (s.container == Container::Gif && (s.width > 65535 || s.height > 65535))
        throw std::invalid_argument("a GIF is at most 65535 pixels a side");
    if (s.lossless && s.container != Container::Mkv)
        throw std::invalid_argument("lossless output needs the .mkv container");
    if (s.fps < 0 || s.fps > 1000) throw std::invalid_argument("fps must be 0..1000");
    // Checked only when there is sound, so the zero defaults pass for a silent video.
    if (s.audio && (s.sampleRate <= 0 || s.channels <= 0 || s.channels > 8))
        throw std::invalid_argument("sound needs a sample rate and 1..8 channels");
}

}  // namespace rectool
