#include "frame_composer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/picture_box.h"
#include "windows_fonts.h"

namespace {

// Font sizes in recordings are points on a 96 pixels-per-inch screen; the same
// pixels here, whatever the display's resolution.
int pointsToPixels(int points) { return (std::clamp(points, 1, 450) * 96 + 36) / 72; }

QFont fontInPoints(const QString& face, int points) {
    QFont font = recplatform::windowsFont(face);
    font.setPixelSize(pointsToPixels(points));
    return font;
}

// Writes text with the top-left corner of its first line at (x, y), without a
// background box.
void writeText(rec::Image& target, int x, int y, const QString& text, const QFont& font, const QColor& color) {
    QImage image = imageOver(target);
    if (image.isNull()) return;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    QFontMetrics metrics(font);
    // Places far off the picture draw nothing; kept in range they cannot overflow.
    const int left = std::clamp(x, -100000, 100000), top = std::clamp(y, -100000, 100000);
    painter.drawText(QPoint(left, top + metrics.ascent()), text);
}

int truncated(double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)); }

}  // namespace

QColor windowsColor(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

FrameComposer::FrameComposer() {
    timeFont_ = fontInPoints(QStringLiteral("宋体"), 10);
    timeFont_.setBold(true);
}

void FrameComposer::setCaption(const QString& text, int x, int y, int pointSize, const QString& fontName,
                               std::uint32_t color, bool bold, bool italic, bool underline, bool strikeOut) {
    captionText_ = text;
    captionX_ = x;
    captionY_ = y;
    // A size of 0 or less means the default size of a new font.
    captionFont_ = fontInPoints(fontName, pointSize > 0 ? pointSize : 8);
    captionFont_.setBold(bold);
    captionFont_.setItalic(italic);
    captionFont_.setUnderline(underline);
    captionFont_.setStrikeOut(strikeOut);
    captionColor_ = windowsColor(color);
}

void FrameComposer::drawCaption(rec::Image& frameBuffer) const {
    if (captionText_.isEmpty()) return;
    writeText(frameBuffer, captionX_, captionY_, captionText_, captionFont_, captionColor_);
}

void FrameComposer::saveTimeArea(const rec::Image& frameBuffer) {
    rec::copyRect(frameBuffer, frameBuffer.width - kTimeWidth, 0, timeBitmap_);
}

void FrameComposer::restoreTimeArea(rec::Image& frameBuffer) const {
    rec::drawImage(frameBuffer, timeBitmap_, frameBuffer.width - kTimeWidth, 0);
}

void FrameComposer::drawTimeReadout(rec::Image& frameBuffer, const QString& text) {
    saveTimeArea(frameBuffer);
    writeText(frameBuffer, frameBuffer.width - kTimeWidth, 0, text, timeFont_, Qt::red);
}

void FrameComposer::saveAndDrawCursor(rec::Image& target, const CursorDraw& cursor) {
    const int x = truncated(cursor.x), y = truncated(cursor.y);
    // The patch takes the size of the icon drawn over it, so that a later cursor
    // image of another size is taken out whole.
    if (saveUnder_.width != cursor.icon->width || saveUnder_.height != cursor.icon->height)
        saveUnder_ = rec::Image(cursor.icon->width, cursor.icon->height);
    rec::copyRect(target, x, y, saveUnder_);
    savedX_ = x;
    savedY_ = y;
    rec::drawImageBlended(target, *cursor.icon, x, y);
}

void FrameComposer::presentFrame(rec::Image& frameBuffer, PictureBox& box, bool scaledView, const FrameMark* mark,
                                 const CursorDraw& cursor) {
    rec::Image& bitmap = box.bitmap();
    if (!scaledView) {
        rec::drawImage(bitmap, frameBuffer, 0, 0);
        if (mark && std::abs(static_cast<std::int64_t>(mark->x)) < 100000 &&
            std::abs(static_cast<std::int64_t>(mark->y)) < 100000) {
            QImage image = box.bitmapImage();
            QPainter painter(&image);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(mark->kind == "2" ? QColor(Qt::yellow) : QColor(Qt::red), 2));
            if (mark->kind == "3") painter.drawEllipse(QRect(mark->x - 20, mark->y - 20, 40, 40));
            painter.drawEllipse(QRect(mark->x - 15, mark->y - 15, 30, 30));
        }
        if (cursor.icon) saveAndDrawCursor(bitmap, cursor);
    } else {
        if (cursor.icon) saveAndDrawCursor(frameBuffer, cursor);
        QImage image = box.bitmapImage();
        if (!image.isNull()) {
            QPainter painter(&image);
            // Smooth scaling: recorded screens hold text, which nearest-pixel
            // scaling breaks up.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QRect(0, 0, bitmap.width, bitmap.height), imageOver(frameBuffer));
        }
        if (cursor.icon) rec::drawImage(frameBuffer, saveUnder_, savedX_, savedY_);
    }
    box.update();
}

void FrameComposer::moveCursor(PictureBox& box, const CursorDraw& to) {
    rec::Image& bitmap = box.bitmap();
    const QRect before(savedX_, savedY_, saveUnder_.width, saveUnder_.height);
    rec::drawImage(bitmap, saveUnder_, savedX_, savedY_);
    saveAndDrawCursor(bitmap, to);
    box.update(before.united(QRect(savedX_, savedY_, saveUnder_.width, saveUnder_.height)));
}
