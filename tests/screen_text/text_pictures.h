#pragma once
// Screen pictures with UI text drawn by QtGui (offscreen), for recordings
// whose text is known: where it is, and from which frame to which.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstring>
#include <vector>

#include "format/image.h"
#include "tests/support/test_recordings.h"

namespace rec::testing {

struct Label {
    QString text;
    int x = 0, y = 0;  // the top left of the text
    int pixelSize = 14;
    QString family = QStringLiteral("DejaVu Sans");
};

inline constexpr std::uint32_t kWindowGrey = 0xFFF0F0F0u;

inline Image pictureWithText(int w, int h, const std::vector<Label>& labels) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(kWindowGrey));
    QPainter p(&img);
    p.setPen(Qt::black);
    for (const Label& l : labels) {
        QFont f(l.family);
        f.setPixelSize(l.pixelSize);
        p.setFont(f);
        p.drawText(QPoint(l.x, l.y + QFontMetrics(f).ascent()), l.text);
    }
    p.end();
    Image out(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(out.row(y), img.constScanLine(y), static_cast<std::size_t>(w) * 4);
    return out;
}

// A section of these pictures, one a frame, the cursor still.
inline SectionWriter sectionOfPictures(const std::vector<Image>& pictures, std::int32_t interval = 100) {
    SectionWriter w(windowedOptions(interval));
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        CursorSample c{10, 10, {}};
        if (n == 0) c.icon = encodeIcon(cursorPicture(0xFF000000u), IconEncoding::Bmp32);
        w.addFrame(pictures[n], c);
    }
    return w;
}

// A window 400 x 200 for 6 s at 10 frames a second: a label there from the
// start, one shown from 0.5 s to 4 s, a Chinese one from 2 s on, one that
// scrolls up at 3 s, and a clock that changes every second.
inline constexpr int kSceneFrames = 60, kSceneInterval = 100;
inline std::vector<Image> officeScene() {
    std::vector<Image> frames;
    for (int n = 0; n < kSceneFrames; ++n) {
        std::vector<Label> labels{{QStringLiteral("Number of copies"), 20, 70, 13}};
        if (n >= 5 && n < 40) labels.push_back({QStringLiteral("Format Cells"), 20, 20, 14});
        if (n >= 20)
            labels.push_back({QStringLiteral("设置单元格格式"), 220, 20, 16, QStringLiteral("WenQuanYi Zen Hei")});
        if (n >= 10) labels.push_back({QStringLiteral("Paste Special"), 20, n < 30 ? 130 : 112, 15});
        labels.push_back({QStringLiteral("12:00:0%1").arg(n / 10), 300, 170, 14});
        frames.push_back(pictureWithText(400, 200, labels));
    }
    return frames;
}

}  // namespace rec::testing
