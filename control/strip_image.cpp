/*
 * Keeps the strip as an off-screen image that drawing changes and painting merely copies to the
 * widget. drawStrip redraws the whole image and asks for a repaint, while other code may also draw
 * on the canvas and must then trigger the repaint itself. Mouse events go to callbacks set by the
 * owner, so the widget holds no navigation logic.
 */
#include "control/strip_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace control {

StripImage::StripImage(QWidget* parent) : QWidget(parent) {
    canvas_ = QImage(276, 25, QImage::Format_RGB32);
    canvas_.fill(Qt::lightGray);
}

void StripImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The old picture is kept at the top left and new area takes the button colour, so the strip
    // is not blank until the next drawStrip.
    if (canvas_.size() != size()) {
        QImage resized(size(), QImage::Format_RGB32);
        resized.fill(palette().color(QPalette::Button));
        QPainter(&resized).drawImage(0, 0, canvas_);
        canvas_ = resized;
    }
}

int StripImage::markX(int frame, int m) const {
    if (m <= 0) return 0;
    // At width 276 and m = 99, frame 49 gives 136.6, cut to 136. Frame m gives the full width, one
    // past the last column.
    const float share = static_cast<float>(frame) / static_cast<float>(m);
    return static_cast<int>(std::trunc(static_cast<double>(canvas_.width()) * static_cast<double>(share)));
}

void StripImage::drawStrip(const QColor& background, int m, int c, int p, const std::vector<std::int32_t>& clicks) {
    const int w = canvas_.width(), mid = canvas_.height() / 2;
    QPainter painter(&canvas_);
    painter.fillRect(canvas_.rect(), background);
    painter.setPen(QPen(Qt::red, 1));
    for (std::int32_t f : clicks) {
        // Ticks stay within the ends of the line: one for frame 0 moves from x = 0 to x = 2.
        const int x = std::clamp(markX(f, m), 2, w - 2);
        painter.drawLine(x, mid + 3, x, mid + 6);
    }
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(2, mid + 1, w - 2, mid + 1);
    auto mark = [&](int x) {
        // A pointer standing on the line, its tip at x. At height 25, mid is 12, so it runs from y
        // = 1 down to y = 11.
        const QPoint outline[] = {
            {x, mid - 1}, {x + 2, mid - 6}, {x + 2, mid - 11}, {x - 2, mid - 11}, {x - 2, mid - 6}};
        painter.drawPolygon(outline, 5);
    };
    painter.setPen(QPen(Qt::black, 1));
    mark(markX(c, m));
    if (p != c) {
        painter.setPen(QPen(Qt::blue, 1));
        mark(markX(p, m));
    }
    update();
}

void StripImage::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, canvas_);
}

void StripImage::mousePressEvent(QMouseEvent* event) {
    if (onMousePress) onMousePress(event);
}
void StripImage::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) onMouseMove(event);
}
void StripImage::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseRelease) onMouseRelease(event);
}

}  // namespace control
