/*
 * Draws each tool bar glyph as plain shapes on a transparent pixmap, once in black and once in
 * grey, and joins the two into an icon that follows its button's enabled state.
 */
#include "control/tool_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace control {

namespace {

QPixmap draw(ToolGlyph glyph, const QColor& ink) {
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Points right: the upright side is at x = left, the tip at (right, 8), halfway down.
    auto triangle = [&](double left, double right) {
        QPainterPath path;
        path.moveTo(left, 3);
        path.lineTo(right, 8);
        path.lineTo(left, 13);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
    case ToolGlyph::Restart:  // a bar and a triangle pointing back to it
        p.drawRect(QRectF(3, 3, 2, 10));
        {
            // Drawn separately because this one's tip points left, at x = 6, one pixel clear of
            // the bar ending at x = 5.
            QPainterPath path;
            path.moveTo(13, 3);
            path.lineTo(6, 8);
            path.lineTo(13, 13);
            path.closeSubpath();
            p.drawPath(path);
        }
        break;
    case ToolGlyph::Pause:
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case ToolGlyph::Stop: p.drawRect(QRectF(4, 4, 8, 8)); break;
    case ToolGlyph::FastPlay:  // two triangles
        // The first tip touches the second triangle's base at x = 8, and the pair spans 2 to 14,
        // centred in 16 pixels.
        triangle(2, 8);
        triangle(8, 14);
        break;
    }
    return pixmap;
}

}  // namespace

QIcon toolGlyph(ToolGlyph glyph) {
    QIcon icon;
    icon.addPixmap(draw(glyph, QColor(0, 0, 0)), QIcon::Normal);
    // Given explicitly, since Qt would otherwise derive a disabled look from the normal pixmap.
    icon.addPixmap(draw(glyph, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

}  // namespace control
