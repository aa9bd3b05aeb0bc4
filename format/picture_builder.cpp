#include "format/picture_builder.h"

#include "format/icon.h"
#include "format/payload_decode.h"

namespace rec {

PictureBuilder::PictureBuilder(const Section& s, MessageSink messages)
    : imageCoding_(s.settings.imageCoding),
      hasCursor_(s.header.hasCursor()),
      picture_(s.header.frameWidth, s.header.frameHeight),
      messages_(std::move(messages)) {}

void PictureBuilder::report(std::int32_t frame, const std::string& message) {
    if (messages_) messages_(frame, message);
}

void PictureBuilder::apply(const FrameRecord& r, Image* mirror) {
    if (hasCursor_) {
        cursor_ = r.cursor;
        if (!r.cursorImage.empty()) {
            Image icon;
            std::string error;
            if (decodeIcon(r.cursorImage, icon, error)) cursorIcon_ = std::move(icon);
            else report(r.index, "cursor image: " + error);
        }
    }
    for (const RecordBlock& b : r.blocks) {
        block_ = Image();
        PictureDecode d = decodePayload(b.payload, imageCoding_, b.width(), b.height(), block_);
        if (!d.ok) {
            report(r.index, d.message);
            continue;  // a failed picture is drawn all the same and shows nothing
        }
        drawImage(picture_, block_, b.left, b.top);
        if (mirror) drawImage(*mirror, block_, b.left, b.top);
    }
}

void PictureBuilder::restore(const State& s) {
    picture_ = s.picture;
    cursorIcon_ = s.cursorIcon;
    cursor_ = s.cursor;
}

}  // namespace rec
