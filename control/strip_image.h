#pragma once
// The control window's position strip: the whole recording as a line with a
// black mark at the current frame and a blue one at the frame pointed at.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace control {

class StripImage : public QWidget {
    Q_OBJECT
public:
    explicit StripImage(QWidget* parent = nullptr);

    // The strip's own drawing surface, the size of the widget.
    QImage& canvas() { return canvas_; }
    const QImage& canvas() const { return canvas_; }

    // Clears the strip to `background` and draws the line, the black mark at
    // frame c and, when p differs from c, the blue mark at frame p, for frames
    // 0..m spread over the width; a short red tick below the line at each of
    // `clicks` (the click marks' frames).
    void drawStrip(const QColor& background, int m, int c, int p, const std::vector<std::int32_t>& clicks = {});

    // The x of frame `frame` on a scale of 0..m: width x (frame / m), the
    // quotient in single precision as the strip has always placed its marks. A
    // scale of 0 frames (a recording of one frame) puts every mark at the left.
    int markX(int frame, int m) const;

    std::function<void(QMouseEvent*)> onMousePress, onMouseMove, onMouseRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage canvas_;
};

}  // namespace control
