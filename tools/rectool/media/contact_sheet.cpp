/*
 * Lays out and draws one large picture of labelled thumbnails, grouped by section. The constructor
 * does all the measuring: it works out where each section begins and how high its thumbnails are,
 * refuses a sheet that is too large, and draws the headings. After that, place() puts one picture
 * into its cell using those stored positions. Both paint into the same sheet image, so a cell that
 * is not placed keeps the background.
 */
#include "tools/rectool/media/contact_sheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "drawing/qt_picture_drawer.h"
#include "drawing/windows_fonts.h"
#include "tools/rectool/common/args.h"

namespace rectool {
namespace {

// Layout sizes in pixels. The constructor reserves room with them and place() computes positions
// from them, so a new gap or height has to go into both calculations.
constexpr int kMargin = 12;
constexpr int kColumnGap = 10;
constexpr int kRowGap = 8;
constexpr int kLabelHeight = 20;
constexpr int kHeadingHeight = 34;
constexpr int kSectionGap = 14;
constexpr int kMarkSign = 10;  // the ring's diameter

// QPainter's coordinates and the memory of one picture set the bounds.
constexpr std::int64_t kMaxSide = 32767;
// 64 Mi, or 67,108,864 pixels, which at 4 bytes each is 256 MiB.
constexpr std::int64_t kMaxPixels = std::int64_t{64} << 20;

// The colours are 0xAARRGGBB with full opacity.
constexpr QRgb kBackground = 0xFFF3F3F3;
constexpr QRgb kText = 0xFF202020;
constexpr QRgb kDetails = 0xFF6A6A6A;
constexpr QRgb kBorder = 0xFFBDBDBD;
constexpr QRgb kMarkRed = 0xFFFF0000;  // the player's ring colour

// Rounds up so that a part-filled row counts: 9 thumbnails in 4 columns give 12 / 4 = 3 rows, and
// none give 0.
int rowsOf(int count, int columns) {
    return (count + columns - 1) / columns;
}

// Sizes are set in pixels rather than points because the text has to fit strips of fixed pixel
// height, whatever the screen's resolution.
QFont pixelFont(const QString& face, int pixels, bool bold = false) {
    QFont f = drawing::windowsFont(face);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

ContactSheet::ContactSheet(std::vector<Section> sections, int columns, int thumbWidth)
    : sections_(std::move(sections)),
      columns_(columns),
      thumbWidth_(thumbWidth),
      headingFont_(pixelFont(QStringLiteral("Arial"), 16, true)),
      detailsFont_(pixelFont(QStringLiteral("Arial"), 12)),
      labelFont_(pixelFont(QStringLiteral("Arial"), 12)) {
    // Computed in 64 bits so that large options reach the size check below instead of overflowing.
    // Four columns of 240 give 24 + 960 + 30 = 1014.
    const std::int64_t width =
        2 * kMargin + std::int64_t{columns} * thumbWidth + std::int64_t{columns - 1} * kColumnGap;
    std::int64_t height = kMargin;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        if (s > 0) height += kSectionGap;
        height += kHeadingHeight;
        // Height by the picture's aspect, at least one row of pixels.
        const std::int64_t thumbHeight = std::max<std::int64_t>(
            1, (std::int64_t{thumbWidth} * sec.pictureHeight + sec.pictureWidth / 2) / std::max(1, sec.pictureWidth));
        // The top is that of the first row of pictures, below the heading. For an 800 x 600
        // picture at width 240 the height is 144,400 / 800 = 180, and 9 of them in 4 columns add 3
        // * 200 + 2 * 8 = 616. The limits keep the conversion to int in range; a top beyond
        // kMaxSide makes the whole sheet too high, which is refused below.
        placed_.push_back(
            Placed{static_cast<int>(std::min(height, kMaxSide)), static_cast<int>(std::min(thumbHeight, kMaxSide))});
        const int rows = rowsOf(sec.count, columns);
        if (rows > 0) height += rows * (thumbHeight + kLabelHeight) + (rows - 1) * std::int64_t{kRowGap};
    }
    height += kMargin;
    // The sides are tested first, so the product is formed only from two small numbers.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        throw UsageError("the sheet would be " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, more than it can hold; use --every, --section, more --columns or a smaller --width");

    sheet_ = rec::Image(static_cast<int>(width), static_cast<int>(height), kBackground);
    // The canvas paints straight into the sheet's own pixels; nothing is copied back afterwards.
    QImage canvas = drawing::imageOver(sheet_);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetrics headingMetrics(headingFont_);
    const int textWidth = static_cast<int>(width) - 2 * kMargin;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        // The heading sits in the space reserved above the section's first row and ends 8 pixels
        // before it.
        const QRect band(kMargin, placed_[s].top - kHeadingHeight, textWidth, kHeadingHeight - 8);
        const QString heading = headingMetrics.elidedText(sections_[s].heading, Qt::ElideRight, textWidth);
        p.setFont(headingFont_);
        p.setPen(QColor(kText));
        p.drawText(band, Qt::AlignLeft | Qt::AlignBottom, heading);
        // The details follow the heading when there is room.
        const int used = headingMetrics.horizontalAdvance(heading) + 12;
        if (used < textWidth) {
            p.setFont(detailsFont_);
            p.setPen(QColor(kDetails));
            p.drawText(band.adjusted(used, 0, 0, -1), Qt::AlignLeft | Qt::AlignBottom,
                       QFontMetrics(detailsFont_).elidedText(sections_[s].details, Qt::ElideRight, textWidth - used));
        }
    }
}

// Cells are filled from left to right and then downwards. The section and index are not checked
// here: they must stay within the sections and counts given to the constructor, for which the room
// was reserved. With 4 columns of 240 and a height of 180, index 5 is column 1 of row 1, so x = 12
// + 250 = 262 and y = top + 208.
void ContactSheet::place(int section, int index, const rec::Image& picture, const QString& label, bool marked) {
    const Placed& at = placed_[static_cast<std::size_t>(section)];
    const int x = kMargin + (index % columns_) * (thumbWidth_ + kColumnGap);
    const int y = at.top + (index / columns_) * (at.thumbHeight + kLabelHeight + kRowGap);

    // Wraps the picture's pixels without copying them, 4 bytes each and rows without padding. The
    // picture must outlive this object.
    const QImage source(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                        picture.width * 4, QImage::Format_RGB32);
    QImage canvas = drawing::imageOver(sheet_);
    QPainter p(&canvas);
    p.setPen(QColor(kBorder));
    // The outline runs one pixel outside the thumbnail on each side, so the picture drawn next
    // does not cover it.
    p.drawRect(x - 1, y - 1, thumbWidth_ + 1, at.thumbHeight + 1);
    // A picture that already has the right size is copied as it is, which keeps it sharp and saves
    // the scaling.
    if (picture.width == thumbWidth_ && picture.height == at.thumbHeight) p.drawImage(x, y, source);
    else p.drawImage(x, y, source.scaled(thumbWidth_, at.thumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    const QRect strip(x, y + at.thumbHeight + 2, thumbWidth_, kLabelHeight - 2);
    // A marked frame's label gives up 14 pixels on the right, so that long text is cut short
    // before the ring.
    const int signRoom = marked ? kMarkSign + 4 : 0;
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(labelFont_);
    p.setPen(QColor(kText));
    p.drawText(strip.adjusted(0, 0, -signRoom, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(labelFont_).elidedText(label, Qt::ElideRight, std::max(0, strip.width() - signRoom)));
    if (marked) {
        // Turned on only for the ring; the straight border above is drawn without it and stays
        // crisp.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(kMarkRed), 2));
        p.drawEllipse(QRect(strip.right() - kMarkSign, strip.center().y() - kMarkSign / 2, kMarkSign, kMarkSign));
    }
}

}  // namespace rectool
