// Where the picture box sits and how large it is: centred in a window larger
// than the picture, at the top-left corner of a smaller one, stretched over the
// window when auto scale is on; and the full-screen and auto-scale commands.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/play_form.h"

namespace app {

using player::PlaybackCore;

namespace {

QSize screenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

// One axis of the resize layout: the box's start and extent for an available
// extent. `smaller` tells whether the picture does not fit.
struct Axis {
    int start, extent;
    bool smaller;
};

}  // namespace

void TPlayForm::setBorderAndState(bool sizeable, bool maximized) {
    const bool wasVisible = isVisible();
    if (windowFlags().testFlag(Qt::FramelessWindowHint) == sizeable)
        setWindowFlag(Qt::FramelessWindowHint, !sizeable);  // hides a shown window
    // A maximized window without a border covers the whole screen.
    Qt::WindowStates state = !maximized ? Qt::WindowNoState : sizeable ? Qt::WindowMaximized : Qt::WindowFullScreen;
    setWindowState(state);
    if (wasVisible && !isVisible()) show();
}

void TPlayForm::setClientSize(int width, int height) {
    // A maximized or full-screen window keeps its size, as it did on the
    // original system; the caller reads the size back.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    // The window stays within the screen's available area, as a sizeable one
    // did there: a larger picture gets a smaller client area, where auto scale
    // shrinks it.
    QSize most(width, height);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        most = s->availableGeometry().size() - (frameGeometry().size() - size());
    resize(std::clamp(width, 1, std::max(most.width(), 1)), std::clamp(height, 1, std::max(most.height(), 1)));
}

QSize TPlayForm::clientSizeNow() const {
    // A window being shown full screen or maximized gets its size from the
    // desktop a moment later; the opening lays out for that size already.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        if (windowState() & Qt::WindowFullScreen) return screen->geometry().size();
        if ((windowState() & Qt::WindowMaximized) && size().width() < screen->availableGeometry().width() / 2)
            return screen->availableGeometry().size();
    }
    return size();
}

void TPlayForm::placeWindow(int left, int top) {
    // A maximized or full-screen window stays where it is (moving it would
    // give up the state here).
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    move(left, top);
}

void TPlayForm::centreOnDesktop() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect desk = screen->availableGeometry();
        QSize frame = frameGeometry().size();
        // Not from QRect::center, which lies half a pixel up and left: a window
        // as large as the area would stick out by one.
        move(desk.x() + (desk.width() - frame.width()) / 2, desk.y() + (desk.height() - frame.height()) / 2);
    }
}

void TPlayForm::FormResize() {
    if (firstShow) return;
    // Frame steps are held off while the box changes. Closing holds them off
    // for good, and the full-screen command holds them itself.
    PlaybackCore& c = *core_;
    const bool suspend = !switchingFullScreen && !c.isClosing();
    if (suspend) c.holdFrameSteps();
    if (frameGeometry().width() > 10 && frameGeometry().height() > 10) {
        const player::PlaybackState s = c.state();
        const bool autoScale = s.menu.autoScale;
        auto axis = [autoScale](int available, int picture, int current) {
            if (available < picture) return Axis{0, autoScale ? available : current, true};
            return Axis{(available - picture) / 2, picture, false};
        };
        Axis h = axis(width(), s.width, Image1->width());
        Axis v = axis(height(), s.height, Image1->height());
        Image1->setGeometry(h.start, v.start, h.extent, v.extent);
        c.setScaledView((h.smaller || v.smaller) && autoScale);
        Image1->setBitmapSize(h.extent, v.extent);
    }
    if (suspend) c.releaseFrameSteps();
}

void TPlayForm::layoutPicture() {
    const player::PlaybackState s = core_->state();
    const int imageWidth = s.width, imageHeight = s.height;
    QSize available;
    if (s.menu.fullScreen) {
        available = screenSize();
    } else {
        setClientSize(imageWidth, imageHeight);
        available = clientSizeNow();
    }
    // Unlike a resize, the opening gives a smaller axis the available extent
    // whether or not auto scale is on.
    auto axis = [](int avail, int picture) {
        if (avail < picture) return Axis{0, avail, true};
        return Axis{(avail - picture) / 2, picture, false};
    };
    Axis h = axis(available.width(), imageWidth);
    Axis v = axis(available.height(), imageHeight);
    Image1->setGeometry(h.start, v.start, h.extent, v.extent);
    Image1->setBitmapSize(h.extent, v.extent);
    core_->setScaledView((h.smaller || v.smaller) && s.menu.autoScale);
}

void TPlayForm::N1Click() {
    PlaybackCore& c = *core_;
    switchingFullScreen = true;
    c.holdFrameSteps();
    c.toggleFullScreen();
    const player::PlaybackState s = c.state();
    if (!s.menu.fullScreen) {
        // Leaving full screen always gives a bordered, sizeable window whose
        // client area is the picture, whatever border the author chose.
        setBorderAndState(true, false);
        setClientSize(s.width, s.height);
        const rec::PlayOptions& o = c.options();
        if (o.usePosition) placeWindow(o.left, o.top);
        else centreOnDesktop();
    } else {
        setBorderAndState(false, true);
    }
    c.releaseFrameSteps();
    switchingFullScreen = false;
}

void TPlayForm::N2Click() {
    PlaybackCore& c = *core_;
    c.toggleAutoScale();
    const player::PlaybackState s = c.state();
    // The box keeps its size until the next layout; the frame is stretched into it.
    if (s.menu.autoScale) c.setScaledView(width() < s.width || height() < s.height);
}

}  // namespace app
