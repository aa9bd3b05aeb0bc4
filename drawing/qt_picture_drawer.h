#pragma once
// The playback core's text and ring drawing on QtGui (QImage and QPainter over
// the picture's own pixels, no copy). Needs a QGuiApplication, with any
// platform plugin (offscreen will do), but no display.
#include <QFont>
#include <QImage>

#include "format/image.h"
#include "player/picture_drawer.h"

namespace drawing {

class QtPictureDrawer : public player::PictureDrawer {
public:
    rec::Rect drawText(rec::Image& target, int x, int y, const std::string& utf8, const player::FontSpec& font,
                       std::uint32_t rgb) override;
    rec::Rect drawEllipse(rec::Image& target, int left, int top, int width, int height, std::uint32_t rgb,
                          int penWidth) override;

private:
    const QFont& fontFor(const player::FontSpec& spec);

    // Making a QFont looks the families up; a section uses two fonts.
    player::FontSpec lastSpec_[2];
    QFont lastFont_[2];
    int next_ = 0;
    bool have_[2] = {false, false};
};

// Font sizes in recordings are points on a 96 pixels-per-inch screen; the same
// pixels here, whatever the display's resolution.
int pointsToPixels(int points);

// A QImage over a picture's pixels, without a copy (ARGB32 pixels are the
// layout of Format_RGB32). Valid while the picture keeps its size.
QImage imageOver(rec::Image& picture);

}  // namespace drawing
