#pragma once
// The player window's picture box. At full size it shows the core's screen
// 1:1 from its top-left corner, painted straight from the core's pixels (no
// copy); in the stretched view it shows its own bitmap, the screen scaled
// smoothly over the box. Beyond the picture the box is white. A left click is
// the box's click (pause and resume); a double click is one click.
#include <QWidget>
#include <functional>

#include "format/image.h"

namespace app {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The size of the picture the box shows (its drawing area), set by the layout.
    void setBitmapSize(int width, int height);
    QSize bitmapSize() const { return size_; }

    // Shows `screen` 1:1, repainting `changed`. The screen must stay alive and
    // keep its size while shown.
    void showScreen(const rec::Image* screen, const QRect& changed);
    // Shows `screen` scaled smoothly over the drawing area.
    void showStretched(const rec::Image& screen);

    // What the box shows, at its drawing size (tests and measurements).
    rec::Image shown() const;

    std::function<void()> onClick;
    // Called once, after the first paint that showed a picture.
    std::function<void()> onFirstPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QSize size_{0, 0};
    const rec::Image* screen_ = nullptr;  // shown 1:1 when set
    rec::Image stretched_;                // shown when no screen is set
    bool pressed_ = false;
};

}  // namespace app
