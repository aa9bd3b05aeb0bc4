#pragma once
// Composing a frame for the screen: the overlays written into the back buffer
// (the author's caption, the time readout, which is taken out again with the
// pixels saved under it), and the presentation of the back buffer in the picture
// box with the click-mark rings and the cursor, drawn over a saved patch so that
// the cursor can move without redrawing the picture.
//
// The back buffer is the recorded picture at full size. In the full-size view
// the rings and the cursor exist only in the box's bitmap; in the stretched view
// the cursor is drawn into the back buffer for the stretch and taken out again.
// User-interface thread only.
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

#include "image.h"

class PictureBox;

// A click mark to draw on the frame being shown.
struct FrameMark {
    int x = 0, y = 0;
    std::string kind;  // "2" yellow ring, "3" red double ring, anything else red ring
};

// Where the cursor is drawn: a position in picture pixels (fractional while it
// glides; pixels are taken by truncation toward zero) and its image.
struct CursorDraw {
    double x = 0, y = 0;
    const rec::Image* icon = nullptr;  // null: the cursor is not recorded
};

class FrameComposer {
public:
    static constexpr int kTimeWidth = 100, kTimeHeight = 20;

    FrameComposer();

    // The section's caption; an empty text writes nothing. `fontName` and the
    // text are already converted from GB2312. Sizes are points at 96 pixels per inch.
    void setCaption(const QString& text, int x, int y, int pointSize, const QString& fontName,
                    std::uint32_t windowsColor, bool bold, bool italic, bool underline, bool strikeOut);
    bool hasCaption() const { return !captionText_.isEmpty(); }

    // Writes the caption into the back buffer at its place.
    void drawCaption(rec::Image& frameBuffer) const;

    // The time readout lives in the top-right 100 x 20 pixels for one frame:
    // saveTimeArea keeps the pixels under it, restoreTimeArea puts them back.
    void saveTimeArea(const rec::Image& frameBuffer);
    void restoreTimeArea(rec::Image& frameBuffer) const;
    // Saves the area, then writes `text` there in the readout's font.
    void drawTimeReadout(rec::Image& frameBuffer, const QString& text);
    const rec::Image& timeBitmap() const { return timeBitmap_; }

    // Shows the back buffer in the box: 1:1 with the mark's rings and the cursor,
    // or stretched over the whole box with the cursor and without rings.
    void presentFrame(rec::Image& frameBuffer, PictureBox& box, bool scaledView, const FrameMark* mark,
                      const CursorDraw& cursor);

    // One step of the cursor's glide in the full-size view: puts back the pixels
    // under the cursor drawn at the previous position, saves those under the new
    // one and draws it there.
    void moveCursor(PictureBox& box, const CursorDraw& to);

    const rec::Image& cursorSaveUnder() const { return saveUnder_; }

private:
    void saveAndDrawCursor(rec::Image& target, const CursorDraw& cursor);

    QString captionText_;
    int captionX_ = 0, captionY_ = 0;
    QFont captionFont_;
    QColor captionColor_;
    QFont timeFont_;
    rec::Image timeBitmap_{kTimeWidth, kTimeHeight};
    rec::Image saveUnder_;
    int savedX_ = 0, savedY_ = 0;  // where saveUnder_ was taken
};

// A Windows colour value 0x00BBGGRR as a QColor.
QColor windowsColor(std::uint32_t value);
