/*
 * Decodes a section's frame records from in_, whose position is the state the methods share: each
 * read continues where the one before stopped. A record is a cursor position and cursor image if
 * the section has a cursor, then one whole picture or a list of blocks, then an end marker.
 * readRecord takes it from the start, while readRecordBody and skipRecordWithoutContent expect the
 * cursor position to be consumed already.
 */
#include "format/frame_reader.h"

#include <string>

namespace rec {

FrameReader::FrameReader(Bytes file, const Section& s)
    : in_(s.frameData(file), s.frameDataStart, s.context() + " frame data"),
      width_(s.header.frameWidth),
      height_(s.header.frameHeight),
      cursorRecorded_(s.header.hasCursor()) {}

CursorPosition FrameReader::readCursorPosition() {
    CursorPosition p;
    p.x = in_.i32("cursor x");
    p.y = in_.i32("cursor y");
    return p;
}

void FrameReader::readCursorImage(FrameRecord& out) {
    std::int32_t size = in_.i32("cursor image size");
    out.cursorImage = size > 0 ? in_.bytes(size, "cursor image") : Bytes{};
    if (size < 0) in_.bytes(size, "cursor image");  // throws: a negative size
}

RecordBlock FrameReader::readPicturePayload() {
    RecordBlock b{0, 0, width_, height_, {}};
    b.payload = in_.bytes(in_.i32("picture payload size"), "picture payload");
    return b;
}

// Leaves out.cursor alone, so the caller fills it in. Record 0 stores its picture with no block
// marker or rectangle before it.
void FrameReader::readRecordBody(std::int32_t k, FrameRecord& out) {
    out.index = k;
    out.blocks.clear();
    if (cursorRecorded_) readCursorImage(out);
    if (k == 0) {
        out.blocks.push_back(readPicturePayload());
        out.endMarker = in_.i32("end marker");
        return;
    }
    for (;;) {
        std::int32_t marker = in_.i32("block marker");
        // The value that stops the list is itself the end marker, so nothing more is read.
        if (marker <= 0) {
            out.endMarker = marker;
            return;
        }
        RecordBlock b;
        b.left = in_.i32("block left");
        b.top = in_.i32("block top");
        b.right = in_.i32("block right");
        b.bottom = in_.i32("block bottom");
        // A rectangle may stick out of the picture (it is clipped when drawn) but
        // may not be larger than it: the decoder's buffer is sized from it.
        std::int64_t w = static_cast<std::int64_t>(b.right) - b.left;
        // Subtracting in 64 bits keeps extreme corners from overflowing: bottom 2147483647 and top
        // -1 give 2147483648, which is then refused. A zero width or height passes.
        std::int64_t h = static_cast<std::int64_t>(b.bottom) - b.top;
        if (w < 0 || h < 0 || w > width_ || h > height_)
            throw FormatError(in_.prefix() + "record " + std::to_string(k) + ": block rectangle (" +
                              std::to_string(b.left) + ", " + std::to_string(b.top) + ", " + std::to_string(b.right) +
                              ", " + std::to_string(b.bottom) + ") does not fit the " + std::to_string(width_) + " x " +
                              std::to_string(height_) + " picture");
        b.payload = in_.bytes(in_.i32("block payload size"), "block payload");
        out.blocks.push_back(b);
    }
}

FrameRecord FrameReader::readRecord(std::int32_t k) {
    FrameRecord r;
    if (cursorRecorded_) r.cursor = readCursorPosition();
    readRecordBody(k, r);
    return r;
}

FrameRecord FrameReader::readKeyFrameRecord(std::int32_t frame) {
    if (frame == 0) return readRecord(0);
    FrameRecord r;
    r.index = frame;
    if (cursorRecorded_) {
        r.cursor = readCursorPosition();
        readCursorImage(r);
    }
    // Five 4-byte fields, the marker and four corners, are passed over because the payload is
    // taken as the whole picture.
    in_.skip(20, "key-frame block marker and rectangle");
    r.blocks.push_back(readPicturePayload());
    r.endMarker = in_.i32("end marker");
    return r;
}

// On true the record is consumed through its end marker. On false the position is back at the
// start, so readRecordBody can read the same record in full.
bool FrameReader::skipRecordWithoutContent() {
    const std::size_t start = in_.position();
    // A negative size also counts as content here, which leaves it to readCursorImage to throw.
    if (cursorRecorded_ && in_.i32("cursor image size") != 0) {
        in_.seek(start, "frame record");
        return false;
    }
    if (in_.i32("block marker") > 0) {
        in_.seek(start, "frame record");
        return false;
    }
    return true;
}

}  // namespace rec
