#include "format/play_options.h"

#include "format/text_encoding.h"

namespace rec {

std::uint32_t windowsColorRgb(std::uint32_t value) {
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

PlayOptions decodePlayOptions(const PlaySettings& s) {
    PlayOptions o;
    o.windowRgb = windowsColorRgb(static_cast<std::uint32_t>(s.windowColor));
    o.maximized = s.maximized != 0;
    o.usePosition = s.usePosition == 1;
    o.left = s.windowLeft;
    o.top = s.windowTop;
    o.sizeableBorder = s.sizeableBorder == 1;
    // A maximized window without a border counts as full screen.
    o.fullScreen = s.fullScreen == 1 || (s.fullScreen == 0 && s.sizeableBorder == 0 && s.maximized == 1);
    o.loop = s.loopPlay != 0;
    o.exitAtEnd = s.exitAtEnd != 0;
    o.autoScale = s.autoScale == 1;
    o.showTime = s.showTime == 1;
    o.popupMenu = s.popupMenuEnabled != 0;
    o.controlWindow = s.controlWindowEnabled != 0;
    // Only a stored 1 shows it by itself; any other value but 0 leaves it to the viewer.
    o.controlWindowAtStart = s.controlWindowEnabled == 1 && s.controlWindowAtStart == 1;
    o.controlWindowOnPause = s.popupMenuEnabled == 0 && s.controlWindowEnabled == 1;
    o.showProgress = s.showProgress == 1;
    o.hasMarkList = s.hasMarkList == 1;
    o.drawMarks = s.drawMarks == 1;
    o.title = gbToUtf8(s.windowTitleText());
    return o;
}

}  // namespace rec
