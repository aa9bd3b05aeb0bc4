#include "player/frame_composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace player {
namespace {

int truncated(double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)); }

// Places far off the picture draw nothing; kept in range they cannot overflow.
int inRange(int v) { return std::clamp(v, -100000, 100000); }

}  // namespace

Rect Rect::united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const int left = std::min(x, o.x), top = std::min(y, o.y);
    const int right = std::max(x + width, o.x + o.width), bottom = std::max(y + height, o.y + o.height);
    return Rect{left, top, right - left, bottom - top};
}

std::uint32_t windowsColorRgb(std::uint32_t value) {
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

FrameComposer::FrameComposer(PictureDrawer& drawer) : drawer_(drawer) {
    timeFont_.face = "宋体";
    timeFont_.pointSize = 10;
    timeFont_.bold = true;
}

void FrameComposer::setCaption(std::string text, int x, int y, const FontSpec& font, std::uint32_t color) {
    captionText_ = std::move(text);
    captionX_ = x;
    captionY_ = y;
    captionFont_ = font;
    // A size of 0 or less means the default size of a new font.
    if (captionFont_.pointSize <= 0) captionFont_.pointSize = 8;
    captionRgb_ = windowsColorRgb(color);
}

void FrameComposer::drawCaption(rec::Image& frameBuffer) const {
    if (captionText_.empty() || frameBuffer.empty()) return;
    drawer_.drawText(frameBuffer, inRange(captionX_), inRange(captionY_), captionText_, captionFont_, captionRgb_);
}

void FrameComposer::saveTimeArea(const rec::Image& frameBuffer) {
    rec::copyRect(frameBuffer, frameBuffer.width - kTimeWidth, 0, timeBitmap_);
}

void FrameComposer::restoreTimeArea(rec::Image& frameBuffer) const {
    rec::drawImage(frameBuffer, timeBitmap_, frameBuffer.width - kTimeWidth, 0);
}

void FrameComposer::drawTimeReadout(rec::Image& frameBuffer, const std::string& text) {
    saveTimeArea(frameBuffer);
    if (frameBuffer.empty()) return;
    drawer_.drawText(frameBuffer, frameBuffer.width - kTimeWidth, 0, text, timeFont_, 0xFF0000u);
}

void FrameComposer::saveAndDrawCursor(const CursorDraw& cursor) {
    const int x = truncated(cursor.x), y = truncated(cursor.y);
    // The patch takes the size of the icon drawn over it, so that a later cursor
    // image of another size is taken out whole.
    if (saveUnder_.width != cursor.icon->width || saveUnder_.height != cursor.icon->height)
        saveUnder_ = rec::Image(cursor.icon->width, cursor.icon->height);
    rec::copyRect(screen_, x, y, saveUnder_);
    savedX_ = x;
    savedY_ = y;
    rec::drawImageBlended(screen_, *cursor.icon, x, y);
}

Rect FrameComposer::presentFrame(const rec::Image& frameBuffer, bool scaledView, const FrameMark* mark,
                                 const CursorDraw& cursor) {
    if (screen_.width != frameBuffer.width || screen_.height != frameBuffer.height) screen_ = frameBuffer;
    else std::copy(frameBuffer.pixels.begin(), frameBuffer.pixels.end(), screen_.pixels.begin());
    if (!scaledView && mark && std::abs(static_cast<std::int64_t>(mark->x)) < 100000 &&
        std::abs(static_cast<std::int64_t>(mark->y)) < 100000) {
        const std::uint32_t rgb = mark->kind == "2" ? 0xFFFF00u : 0xFF0000u;
        if (mark->kind == "3") drawer_.drawEllipse(screen_, mark->x - 20, mark->y - 20, 40, 40, rgb, 2);
        drawer_.drawEllipse(screen_, mark->x - 15, mark->y - 15, 30, 30, rgb, 2);
    }
    if (cursor.icon) saveAndDrawCursor(cursor);
    return Rect{0, 0, screen_.width, screen_.height};
}

Rect FrameComposer::moveCursor(const CursorDraw& to) {
    const Rect before{savedX_, savedY_, saveUnder_.width, saveUnder_.height};
    rec::drawImage(screen_, saveUnder_, savedX_, savedY_);
    if (!to.icon) return before;
    saveAndDrawCursor(to);
    return before.united(Rect{savedX_, savedY_, saveUnder_.width, saveUnder_.height});
}

}  // namespace player
