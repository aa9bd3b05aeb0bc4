#include "player/frame_composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "format/play_options.h"

namespace player {
namespace {

int truncated(double v) {
    return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9));
}

// Places far off the picture draw nothing; kept in range they cannot overflow.
int inRange(int v) {
    return std::clamp(v, -100000, 100000);
}

}  // namespace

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
    captionRgb_ = rec::windowsColorRgb(color);
}

rec::Rect FrameComposer::drawCaption(rec::Image& frameBuffer) const {
    if (captionText_.empty() || frameBuffer.empty()) return {};
    return drawer_.drawText(frameBuffer, inRange(captionX_), inRange(captionY_), captionText_, captionFont_,
                            captionRgb_);
}

void FrameComposer::saveTimeArea(const rec::Image& frameBuffer) {
    rec::copyRect(frameBuffer, frameBuffer.width - kTimeWidth, 0, timeBitmap_);
}

rec::Rect FrameComposer::restoreTimeArea(rec::Image& frameBuffer) const {
    rec::drawImage(frameBuffer, timeBitmap_, frameBuffer.width - kTimeWidth, 0);
    return rec::Rect{frameBuffer.width - kTimeWidth, 0, kTimeWidth, kTimeHeight};
}

rec::Rect FrameComposer::drawTimeReadout(rec::Image& frameBuffer, const std::string& text) {
    saveTimeArea(frameBuffer);
    if (frameBuffer.empty()) return {};
    const rec::Rect area{frameBuffer.width - kTimeWidth, 0, kTimeWidth, kTimeHeight};
    return area.united(drawer_.drawText(frameBuffer, area.x, 0, text, timeFont_, 0xFF0000u));
}

rec::Rect FrameComposer::cursorRect() const {
    return cursorShown_ ? rec::Rect{savedX_, savedY_, saveUnder_.width, saveUnder_.height} : rec::Rect{};
}

rec::Rect FrameComposer::saveAndDrawCursor(const CursorDraw& cursor) {
    const int x = truncated(cursor.x), y = truncated(cursor.y);
    // The patch takes the size of the icon drawn over it, so that a later cursor
    // image of another size is taken out whole.
    if (saveUnder_.width != cursor.icon->width || saveUnder_.height != cursor.icon->height)
        saveUnder_ = rec::Image(cursor.icon->width, cursor.icon->height);
    rec::copyRect(screen_, x, y, saveUnder_);
    savedX_ = x;
    savedY_ = y;
    cursorShown_ = true;
    cursorIcon_ = cursor.icon;
    rec::drawImageBlended(screen_, *cursor.icon, x, y);
    return cursorRect();
}

rec::Rect FrameComposer::presentFrame(const rec::Image& frameBuffer, const rec::Rect& damage, bool scaledView,
                                      const FrameMark* mark, const CursorDraw& cursor) {
    rec::Rect changed;
    if (screen_.width != frameBuffer.width || screen_.height != frameBuffer.height) {
        screen_ = frameBuffer;
        changed = rec::Rect{0, 0, screen_.width, screen_.height};
    } else {
        // What the back buffer changed, and where the last frame's rings and
        // cursor were, come from the back buffer again: each area on its own,
        // as a letter typed and the cursor across the screen are two small
        // areas inside a large one.
        for (const rec::Rect& area : {damage, rings_, cursorRect()}) {
            const rec::Rect a = area.clipped(screen_.width, screen_.height);
            for (int y = a.y; y < a.y + a.height; ++y)
                std::copy(frameBuffer.row(y) + a.x, frameBuffer.row(y) + a.x + a.width, screen_.row(y) + a.x);
            changed = changed.united(a);
        }
    }
    rings_ = {};
    cursorShown_ = false;
    if (!scaledView && mark && std::abs(static_cast<std::int64_t>(mark->x)) < 100000 &&
        std::abs(static_cast<std::int64_t>(mark->y)) < 100000) {
        const std::uint32_t rgb = mark->kind == rec::MarkKind::Yellow ? 0xFFFF00u : 0xFF0000u;
        if (mark->kind == rec::MarkKind::DoubleRed)
            rings_ = drawer_.drawEllipse(screen_, mark->x - 20, mark->y - 20, 40, 40, rgb, 2);
        rings_ = rings_.united(drawer_.drawEllipse(screen_, mark->x - 15, mark->y - 15, 30, 30, rgb, 2));
        changed = changed.united(rings_);
    }
    if (cursor.icon) changed = changed.united(saveAndDrawCursor(cursor));
    return changed.clipped(screen_.width, screen_.height);
}

rec::Rect FrameComposer::moveCursor(const CursorDraw& to) {
    if (to.icon && cursorShown_ && truncated(to.x) == savedX_ && truncated(to.y) == savedY_ && to.icon == cursorIcon_)
        return {};
    const rec::Rect before = cursorRect();
    if (cursorShown_) rec::drawImage(screen_, saveUnder_, savedX_, savedY_);
    cursorShown_ = false;
    if (!to.icon) return before.clipped(screen_.width, screen_.height);
    return before.united(saveAndDrawCursor(to)).clipped(screen_.width, screen_.height);
}

}  // namespace player
