#pragma once
// The 180-byte option block that the author of a recording chose for playback.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "format/byte_reader.h"

namespace rec {

inline constexpr std::size_t kPlaySettingsSize = 180;

struct PlaySettings {
    std::int32_t windowColor = 0;  // 0x00BBGGRR
    std::int32_t maximized = 0;
    std::int32_t usePosition = 0;  // only 1 places the window at windowLeft, windowTop
    std::int32_t windowLeft = 0;
    std::int32_t windowTop = 0;
    std::int32_t sizeableBorder = 1;
    std::int32_t loopPlay = 0;
    std::int32_t autoScale = 0;
    std::int32_t exitAtEnd = 0;
    std::int32_t showTime = 0;
    std::int32_t fullScreen = 0;
    std::int32_t popupMenuEnabled = 1;
    std::int32_t controlWindowEnabled = 1;
    std::int32_t controlWindowAtStart = 0;
    std::array<std::uint8_t, 24> windowTitle{};  // GB2312, NUL-terminated within the field
    std::int32_t imageCoding = 3;                // 0 JPEG, 1 run-length words, 2 or 3 zlib + run-length words
    std::int32_t audioCoding = 1;                // 1 stored, 2 zlib chunks, anything else Huffman
    std::int32_t showProgress = 0;
    std::int32_t hasMarkList = 0;
    std::int32_t drawMarks = 0;
    std::array<std::uint8_t, 80> unread{};

    static PlaySettings parse(Bytes block);  // block holds exactly 180 bytes
    void serialize(std::vector<std::uint8_t>& out) const;

    std::string windowTitleText() const;              // the stored bytes up to the NUL
    void setWindowTitle(const std::string& gbBytes);  // truncated to 23 bytes

    // Every field by name, in file order, for listing (the two byte fields excluded).
    template <class F>
    void forEachNumber(F&& f) const {
        f("windowColor", windowColor);
        f("maximized", maximized);
        f("usePosition", usePosition);
        f("windowLeft", windowLeft);
        f("windowTop", windowTop);
        f("sizeableBorder", sizeableBorder);
        f("loopPlay", loopPlay);
        f("autoScale", autoScale);
        f("exitAtEnd", exitAtEnd);
        f("showTime", showTime);
        f("fullScreen", fullScreen);
        f("popupMenuEnabled", popupMenuEnabled);
        f("controlWindowEnabled", controlWindowEnabled);
        f("controlWindowAtStart", controlWindowAtStart);
        f("imageCoding", imageCoding);
        f("audioCoding", audioCoding);
        f("showProgress", showProgress);
        f("hasMarkList", hasMarkList);
        f("drawMarks", drawMarks);
    }
    template <class F>
    void forEachNumber(F&& f) {
        std::as_const(*this).forEachNumber(
            [&](const char* name, const std::int32_t& v) { f(name, const_cast<std::int32_t&>(v)); });
    }
};

}  // namespace rec
