/*
 * Moves the option block between its stored bytes and named fields: fourteen numbers, the title at
 * byte 56, five more numbers from 80 and the unread bytes from 100. parse and serialize spell out
 * the same order separately, so a change to one needs the same change in the other.
 */
#include "format/play_settings.h"

#include <algorithm>
#include <utility>

#include "format/text_encoding.h"
#include "format/writer/byte_writer.h"

namespace rec {

PlaySettings PlaySettings::parse(Bytes b) {
    PlaySettings s;
    const std::uint8_t* p = b.data();
    // The order here is the file's: entry i is read from byte 4 * i, so loopPlay, entry 6, comes
    // from byte 24.
    std::int32_t* ints[] = {&s.windowColor,
                            &s.maximized,
                            &s.usePosition,
                            &s.windowLeft,
                            &s.windowTop,
                            &s.sizeableBorder,
                            &s.loopPlay,
                            &s.autoScale,
                            &s.exitAtEnd,
                            &s.showTime,
                            &s.fullScreen,
                            &s.popupMenuEnabled,
                            &s.controlWindowEnabled,
                            &s.controlWindowAtStart};
    for (std::size_t i = 0; i < std::size(ints); ++i) *ints[i] = loadI32(p + 4 * i);
    std::copy_n(p + 56, 24, s.windowTitle.begin());
    std::int32_t* tail[] = {&s.imageCoding, &s.audioCoding, &s.showProgress, &s.hasMarkList, &s.drawMarks};
    for (std::size_t i = 0; i < std::size(tail); ++i) *tail[i] = loadI32(p + 80 + 4 * i);
    std::copy_n(p + 100, 80, s.unread.begin());
    return s;
}

void PlaySettings::serialize(std::vector<std::uint8_t>& out) const {
    ByteWriter w(out);
    for (std::int32_t v :
         {windowColor, maximized, usePosition, windowLeft, windowTop, sizeableBorder, loopPlay, autoScale, exitAtEnd,
          showTime, fullScreen, popupMenuEnabled, controlWindowEnabled, controlWindowAtStart})
        w.i32(v);
    w.bytes(windowTitle);
    for (std::int32_t v : {imageCoding, audioCoding, showProgress, hasMarkList, drawMarks}) w.i32(v);
    // Written back as read, so parsing and serializing keep these bytes.
    w.bytes(unread);
}

std::string PlaySettings::windowTitleText() const {
    return fieldText(windowTitle);
}

void PlaySettings::setWindowTitle(const std::string& gb) {
    // Clearing first removes the rest of a longer old title and leaves byte 23 as the NUL.
    windowTitle.fill(0);
    std::copy_n(gb.begin(), std::min<std::size_t>(gb.size(), 23), windowTitle.begin());
}

}  // namespace rec
