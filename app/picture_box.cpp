#include "picture_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // The bitmap covers the whole box: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBitmapSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == bitmap_.width && height == bitmap_.height) return;
    // Like a bitmap given a new size: what fits is kept, the rest is white.
    rec::Image resized(width, height, 0xFFFFFFFFu);
    rec::drawImage(resized, bitmap_, 0, 0);
    bitmap_ = std::move(resized);
    update();
}

QImage imageOver(rec::Image& picture) {
    if (picture.empty()) return QImage();
    return QImage(reinterpret_cast<uchar*>(picture.pixels.data()), picture.width, picture.height,
                  picture.width * 4, QImage::Format_RGB32);
}

QImage PictureBox::bitmapImage() { return imageOver(bitmap_); }

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    QImage image = bitmapImage();
    if (!image.isNull()) painter.drawImage(area.topLeft(), image, area);
    // Beyond the bitmap (a box larger than its bitmap) the box is white, as an
    // image control without a picture is.
    QRegion rest = QRegion(area).subtracted(QRect(0, 0, bitmap_.width, bitmap_.height));
    for (const QRect& r : rest) painter.fillRect(r, Qt::white);
    if (onFirstPaint && !bitmap_.empty()) std::exchange(onFirstPaint, nullptr)();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QWidget::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // A click: pressed and released with the left button over the box.
    bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && onClick) onClick();
    QWidget::mouseReleaseEvent(event);
}
