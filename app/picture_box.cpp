#include "app/picture_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

namespace app {

namespace {

QImage imageOf(const rec::Image& picture) {
    if (picture.empty()) return QImage();
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                  picture.width * 4, QImage::Format_RGB32);
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // The picture covers the whole box: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBitmapSize(int width, int height) {
    const QSize size(std::max(width, 0), std::max(height, 0));
    if (size == size_) return;
    size_ = size;
    if (!screen_ && !stretched_.empty()) {
        // Like a bitmap given a new size: what fits is kept, the rest is white.
        // (Nothing is made before the first picture: a fresh full-size picture
        // costs start-up time.)
        rec::Image resized(size.width(), size.height(), 0xFFFFFFFFu);
        rec::drawImage(resized, stretched_, 0, 0);
        stretched_ = std::move(resized);
    }
    update();
}

void PictureBox::showScreen(const rec::Image* screen, const QRect& changed) {
    if (screen_ != screen) {
        screen_ = screen;
        stretched_ = rec::Image();
        update();
        return;
    }
    update(changed.intersected(QRect(QPoint(0, 0), size_)));
}

void PictureBox::showStretched(const rec::Image& screen) {
    screen_ = nullptr;
    if (stretched_.width != size_.width() || stretched_.height != size_.height())
        stretched_ = rec::Image(size_.width(), size_.height(), 0xFFFFFFFFu);
    if (!stretched_.empty() && !screen.empty()) {
        QImage target(reinterpret_cast<uchar*>(stretched_.pixels.data()), stretched_.width, stretched_.height,
                      stretched_.width * 4, QImage::Format_RGB32);
        QPainter painter(&target);
        // Smooth scaling: recorded screens hold text, which nearest-pixel
        // scaling breaks up.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, stretched_.width, stretched_.height), imageOf(screen));
    }
    update();
}

rec::Image PictureBox::shown() const {
    rec::Image out(size_.width(), size_.height(), 0xFFFFFFFFu);
    if (screen_) {
        rec::copyRect(*screen_, 0, 0, out);
        // copyRect keeps what lies beyond the screen: white.
    } else {
        rec::drawImage(out, stretched_, 0, 0);
    }
    return out;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    const rec::Image* picture = screen_ ? screen_ : &stretched_;
    const QRect inside = QRect(QPoint(0, 0), size_).intersected(QRect(0, 0, picture->width, picture->height));
    const QImage image = imageOf(*picture);
    if (!image.isNull()) painter.drawImage(area.intersected(inside).topLeft(), image, area.intersected(inside));
    // Beyond the picture the box is white, as an image control without a
    // picture is.
    QRegion rest = QRegion(area).subtracted(inside);
    for (const QRect& r : rest) painter.fillRect(r, Qt::white);
    if (onFirstPaint && !inside.isEmpty()) std::exchange(onFirstPaint, nullptr)();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QWidget::mousePressEvent(event);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click starts no click: a double click
    // pauses (or resumes) once, with its first click.
    pressed_ = false;
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // A click: pressed and released with the left button over the box.
    bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && onClick) onClick();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace app
