#pragma once
// The author's playback options of a section, decoded once from the stored
// numbers into what the player does with them. Each rule of the stored block
// lives here and nowhere else: "1" where only the value 1 switches an option
// on, "not 0" where any other value does.
#include <cstdint>
#include <string>

#include "format/play_settings.h"

namespace rec {

struct PlayOptions {
    std::uint32_t windowRgb = 0xFFFFFF;  // the window's colour, 0xRRGGBB
    bool maximized = false;              // the window starts maximized
    bool usePosition = false;            // placed at (left, top); else centred on the desktop
    int left = 0, top = 0;
    bool sizeableBorder = true;
    // Laid out on the whole screen; also a maximized window without a border.
    bool fullScreen = false;
    bool loop = false;                  // "循环播放": play again at the end
    bool exitAtEnd = false;             // "结束自动退出"
    bool autoScale = false;             // "自动缩放": a picture that does not fit is stretched
    bool showTime = false;              // "显示时间": the time readout on the picture
    bool popupMenu = true;              // the window has its popup menu
    bool controlWindow = true;          // the control window may be shown
    bool controlWindowAtStart = false;  // it is shown when the section opens
    bool controlWindowOnPause = false;  // pausing shows it (a window without a popup menu)
    bool showProgress = false;          // the progress window while the sound track unpacks
    bool hasMarkList = false;           // the section carries click marks
    bool drawMarks = false;             // they are drawn as rings
    std::string title;                  // the window title in UTF-8
};

PlayOptions decodePlayOptions(const PlaySettings& settings);

// A Windows colour value 0x00BBGGRR as 0xRRGGBB.
std::uint32_t windowsColorRgb(std::uint32_t value);

}  // namespace rec
