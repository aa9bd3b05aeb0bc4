#pragma once
// The core's texts and click-mark rings drawn by the browser's 2D canvas and
// blended into the picture (web/src/native.js).
#include "player/picture_drawer.h"

namespace web {

class BrowserDrawer : public player::PictureDrawer {
public:
    rec::Rect drawText(rec::Image& target, int x, int y, const std::string& utf8, const player::FontSpec& font,
                       std::uint32_t rgb) override;
    rec::Rect drawEllipse(rec::Image& target, int left, int top, int width, int height, std::uint32_t rgb,
                          int penWidth) override;
};

}  // namespace web
