/*
 * Rebuilds one frame of a section with its cursor drawn in, and shrinks pictures to a longest
 * side.
 */
#include "poster_picture.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "args.h"
#include "recording_decoder.h"

namespace rectool {

rec::Image pictureWithCursor(const OpenRecording& r, const rec::Section& section, int frame) {
    auto rebuilt = rec::rebuildPicture(r.bytes(), section, frame);
    if (!rebuilt) throw FileError(rebuilt.error());
    if (rebuilt->hasCursor)
        rec::drawImageBlended(rebuilt->picture, rebuilt->cursorIcon, rebuilt->cursor.x, rebuilt->cursor.y);
    // A member is not moved out by a plain return: without the move the pixels would be copied.
    return std::move(rebuilt->picture);
}

rec::Image scaledToFit(const rec::Image& picture, int longest) {
    const int side = std::max(picture.width, picture.height);
    // A picture that already fits is returned as it is, never enlarged.
    if (picture.empty() || side <= longest) return picture;
    const double scale = static_cast<double>(longest) / side;
    // 1920 by 1080 into 640 gives a scale of 1/3 and so 640 by 360. The floor of 1 is for thin
    // pictures: 3000 by 2 would round to a height of 0.
    const int w = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
    // The pixels' layout is QImage's RGB32: QtGui's smooth scaling reads them in place.
    const QImage source(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                        picture.width * 4, QImage::Format_RGB32);
    const QImage scaled =
        source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    rec::Image out(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(out.row(y), scaled.constScanLine(y), static_cast<std::size_t>(w) * 4);
    return out;
}

}  // namespace rectool
