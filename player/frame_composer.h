#pragma once
// Composing a frame for the screen: the overlays written into the back buffer
// (the author's caption, and the time readout, taken out again with the pixels
// saved under it), and the screen picture: the back buffer with the click-mark
// rings and the cursor, drawn over a saved patch so that the cursor can move
// without composing the picture again.
//
// The back buffer and the screen are the recorded picture at full size. In the
// full-size view the rings and the cursor exist only on the screen; in the
// stretched view the screen is the back buffer with the cursor (the window
// stretches it) and shows no rings. The screen is composed again only where
// something changed: the back buffer's damage since the last frame, the rings
// and the cursor of the last frame and of this one. No threads of its own.
#include <cstdint>
#include <string>

#include "format/click_marks.h"
#include "format/image.h"
#include "player/picture_drawer.h"

namespace player {

// A click mark to draw on the frame being shown.
struct FrameMark {
    int x = 0, y = 0;
    rec::MarkKind kind = rec::MarkKind::Red;
};

// Where the cursor is drawn: a position in picture pixels (fractional while it
// glides; pixels are taken by truncation toward zero) and its image.
struct CursorDraw {
    double x = 0, y = 0;
    const rec::Image* icon = nullptr;  // null: no cursor is drawn
};

class FrameComposer {
public:
    static constexpr int kTimeWidth = 100, kTimeHeight = 20;

    explicit FrameComposer(PictureDrawer& drawer);

    // The section's caption; an empty text writes nothing. Texts are UTF-8.
    void setCaption(std::string text, int x, int y, const FontSpec& font, std::uint32_t windowsColor);

    // Writes the caption into the back buffer at its place; returns the area
    // it may have changed.
    rec::Rect drawCaption(rec::Image& frameBuffer) const;

    // The time readout lives in the top-right 100 x 20 pixels for one frame:
    // saveTimeArea keeps the pixels under it, restoreTimeArea puts them back.
    void saveTimeArea(const rec::Image& frameBuffer);
    rec::Rect restoreTimeArea(rec::Image& frameBuffer) const;
    // Saves the area, then writes `text` there in the readout's font.
    rec::Rect drawTimeReadout(rec::Image& frameBuffer, const std::string& text);
    const rec::Image& timeBitmap() const { return timeBitmap_; }

    // Composes the screen from the back buffer: with the mark's rings and the
    // cursor, or for the stretched view with the cursor and without rings.
    // `damage` holds every pixel of the back buffer that changed since the last
    // frame composed (the whole picture after a rebuild). Returns the area of the
    // screen that changed.
    rec::Rect presentFrame(const rec::Image& frameBuffer, const rec::Rect& damage, bool scaledView,
                           const FrameMark* mark, const CursorDraw& cursor);

    // One step of the cursor's glide in the full-size view: puts back the pixels
    // under the cursor drawn at the previous position, saves those under the new
    // one and draws it there. Returns the changed area: empty when the cursor
    // stays where it is.
    rec::Rect moveCursor(const CursorDraw& to);

    // What the picture box shows, at the recorded picture's size.
    const rec::Image& screen() const { return screen_; }

private:
    rec::Rect saveAndDrawCursor(const CursorDraw& cursor);
    rec::Rect cursorRect() const;

    PictureDrawer& drawer_;
    std::string captionText_;
    int captionX_ = 0, captionY_ = 0;
    FontSpec captionFont_;
    std::uint32_t captionRgb_ = 0;
    FontSpec timeFont_;
    rec::Image timeBitmap_{kTimeWidth, kTimeHeight};
    rec::Image screen_;
    rec::Image saveUnder_;
    int savedX_ = 0, savedY_ = 0;             // where saveUnder_ was taken
    bool cursorShown_ = false;                // the screen holds a cursor over saveUnder_
    const rec::Image* cursorIcon_ = nullptr;  // the image drawn there
    rec::Rect rings_;                         // where the last frame's rings are
};

}  // namespace player
