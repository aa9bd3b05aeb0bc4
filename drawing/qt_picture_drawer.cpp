/*
 * Draws text and ellipses straight into a picture's pixels by wrapping them in a QImage for the
 * length of a call. Both drawing methods return a rectangle around what they may have touched, or
 * an empty one when the picture has no pixels. Fonts come from a small cache, as the same few
 * specs recur.
 */
#include "drawing/qt_picture_drawer.h"

#include <QPainter>
#include <algorithm>

#include "drawing/windows_fonts.h"

namespace drawing {

int pointsToPixels(int points) {
    // Adding 36, half of 72, rounds to the nearest pixel: 10 points give 996 / 72 = 13, and 8
    // points give 804 / 72 = 11. The clamp keeps the size above zero, as setPixelSize requires.
    return (std::clamp(points, 1, 450) * 96 + 36) / 72;
}

QImage imageOver(rec::Image& picture) {
    if (picture.empty()) return QImage();
    return QImage(reinterpret_cast<uchar*>(picture.pixels.data()), picture.width, picture.height, picture.width * 4,
                  QImage::Format_RGB32);
}

const QFont& QtPictureDrawer::fontFor(const player::FontSpec& spec) {
    for (int i = 0; i < 2; ++i)
        if (have_[i] && lastSpec_[i] == spec) return lastFont_[i];
    // The two slots are replaced in turn, so two alternating specs are each built once and a third
    // evicts the older. The returned reference holds only until its slot is refilled.
    const int i = next_;
    next_ = 1 - next_;
    QFont font = drawing::windowsFont(QString::fromStdString(spec.face));
    font.setPixelSize(pointsToPixels(spec.pointSize));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    lastSpec_[i] = spec;
    lastFont_[i] = font;
    have_[i] = true;
    return lastFont_[i];
}

rec::Rect QtPictureDrawer::drawText(rec::Image& target, int x, int y, const std::string& utf8,
                                    const player::FontSpec& spec, std::uint32_t rgb) {
    QImage image = imageOver(target);
    if (image.isNull()) return {};
    const QFont& font = fontFor(spec);
    const QString text = QString::fromStdString(utf8);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(rgb));
    QFontMetrics metrics(font);
    // QPainter places text by its baseline, while y is the top of the line.
    const QPoint baseline(x, y + metrics.ascent());
    painter.drawText(baseline, text);
    // The ink's box, widened for smoothing, italics and the underline.
    const QRect ink =
        metrics.boundingRect(text)
            .translated(baseline)
            .adjusted(-4, -4, 4, 4)
            .united(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()).adjusted(-4, -4, 4, 4));
    return rec::Rect{ink.x(), ink.y(), ink.width(), ink.height()};
}

rec::Rect QtPictureDrawer::drawEllipse(rec::Image& target, int left, int top, int width, int height, std::uint32_t rgb,
                                       int penWidth) {
    QImage image = imageOver(target);
    if (image.isNull()) return {};
    QPainter painter(&image);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgb(rgb), penWidth));
    painter.drawEllipse(QRect(left, top, width, height));
    // The pen straddles the outline, so the box grows on every side. For left 10, width 30 and pen
    // 2, it starts at 7 and is 37 wide, covering x = 7 to 43.
    return rec::Rect{left - penWidth - 1, top - penWidth - 1, width + 2 * penWidth + 3, height + 2 * penWidth + 3};
}

}  // namespace drawing
