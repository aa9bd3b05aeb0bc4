/*
 * Applies frame records in order onto one picture that carries over from record to record, so each
 * builds on what the earlier ones left. A payload or cursor image that fails to decode is reported
 * through the sink, and the rest of the record is still applied. Restoring a saved state lets
 * applying go on from that frame.
 */
#include "format/picture_builder.h"

#include "format/block_codec.h"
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
            // Decoded into a local first, so a failed image leaves the cursor image in force
            // unchanged.
            Image icon;
            std::string error;
            if (decodeIcon(r.cursorImage, icon, error)) cursorIcon_ = std::move(icon);
            else report(r.index, "cursor image: " + error);
        }
    }
    for (const RecordBlock& b : r.blocks) {
        // The block codec draws straight into the picture; a mirror of its size
        // takes the same area from it.
        if (imageCoding_ >= 1 && (!mirror || (mirror->width == picture_.width && mirror->height == picture_.height))) {
            const PictureDecode d =
                drawBlockImage(b.payload, imageCoding_, b.width(), b.height(), picture_, b.left, b.top, block_);
            if (!d.ok) report(r.index, d.message);
            else if (mirror) copyArea(picture_, *mirror, b.left, b.top, d.width, d.height);
            continue;
        }
        // Coding 0, or a mirror of another size, comes here: the block is decoded once and drawn
        // into both. The reset keeps nothing of the previous block.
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
