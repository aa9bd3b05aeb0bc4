#pragma once
// What the playback core asks of a drawing library: text in a font, and the
// click-mark rings, drawn into a picture. The window and the export draw with
// QtGui (platform/qtgui); tests of the core draw with a stand-in, so the core
// builds where no Qt exists.
#include <cstdint>
#include <string>

#include "format/image.h"
#include "format/rect.h"

namespace player {

// A font as a recording names it: a Windows face name (UTF-8), a size in points
// on a 96 pixels-per-inch screen, and its styles.
struct FontSpec {
    std::string face;
    int pointSize = 8;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontSpec&) const = default;
};

// Colours are 0xRRGGBB.
class PictureDrawer {
public:
    virtual ~PictureDrawer() = default;

    // Writes `utf8` with the top-left corner of its first line at (x, y), without
    // a background box, clipped to the picture. Returns a rectangle holding every
    // pixel it may have touched.
    virtual rec::Rect drawText(rec::Image& target, int x, int y, const std::string& utf8, const FontSpec& font,
                               std::uint32_t rgb) = 0;

    // The outline of the ellipse inside the rectangle (left, top, width, height),
    // `penWidth` pixels wide, clipped to the picture. Returns a rectangle holding
    // every pixel it may have touched.
    virtual rec::Rect drawEllipse(rec::Image& target, int left, int top, int width, int height, std::uint32_t rgb,
                                  int penWidth) = 0;
};

}  // namespace player
