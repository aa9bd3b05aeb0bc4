#pragma once
// The player window's picture box: a child widget that shows its own bitmap 1:1.
// Every frame is drawn into the bitmap, never straight onto the screen; the box
// repaints what changed. A left click is the box's click (pause and resume).
#include <QWidget>
#include <functional>

#include "image.h"

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The bitmap drawn into; its size follows setBitmapSize only.
    rec::Image& bitmap() { return bitmap_; }
    const rec::Image& bitmap() const { return bitmap_; }
    void setBitmapSize(int width, int height);

    // A QImage over the bitmap's pixels (no copy), for drawing with QPainter. Valid
    // until the bitmap's size changes.
    QImage bitmapImage();

    std::function<void()> onClick;
    // Called once, after the first paint that showed a bitmap.
    std::function<void()> onFirstPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    rec::Image bitmap_;
    bool pressed_ = false;
};

// A QImage over a picture's pixels, without a copy (ARGB32 pixels are the
// layout of Format_RGB32). Valid while the picture keeps its size.
QImage imageOver(rec::Image& picture);
