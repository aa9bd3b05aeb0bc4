#pragma once
// Walking the frame records of a section.
//
// Record 0 holds the first full picture; record k >= 1 holds the rectangles that
// changed, each as a block marked +k, and ends with the marker -k. When the
// stream header says the cursor is recorded, every record starts with the cursor
// position and the size of a new cursor image (0: unchanged).
//
// The reader works on the frame data of one section; positions count from the
// frame data start, as the key-frame offsets do. Structural faults (a size or
// rectangle the section or the picture cannot hold) throw FormatError.
#include <cstdint>
#include <vector>

#include "format/byte_reader.h"
#include "format/section.h"

namespace rec {

struct CursorPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct RecordBlock {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    Bytes payload;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
};

struct FrameRecord {
    std::int32_t index = 0;
    CursorPosition cursor;            // meaningful when the cursor is recorded
    Bytes cursorImage;                // empty: the cursor image is unchanged
    std::vector<RecordBlock> blocks;  // record 0: one block covering the picture
    std::int32_t endMarker = 0;
};

class FrameReader {
public:
    FrameReader(Bytes file, const Section& section);

    std::size_t position() const { return in_.position(); }
    void seek(std::size_t offset) { in_.seek(offset, "frame record"); }
    void seekToFirstRecord() { seek(kFrameRecordsOffset); }
    bool hasCursor() const { return cursorRecorded_; }

    // The two words that start a record when the cursor is recorded.
    CursorPosition readCursorPosition();

    // The rest of record k after its cursor position: cursor image size and
    // image, the picture content and the end marker.
    void readRecordBody(std::int32_t k, FrameRecord& out);

    // A whole record: cursor position (when recorded) and body.
    FrameRecord readRecord(std::int32_t k);

    // The record of a key frame k >= 1: cursor fields, then one block covering
    // the whole picture, whose marker and rectangle are skipped as the player does.
    FrameRecord readKeyFrameRecord(std::int32_t frame);

    // From where a record's body begins (after its cursor position): when the
    // record carries no cursor image and no block it is consumed and true is
    // returned; otherwise the stream is put back and false is returned.
    bool skipRecordWithoutContent();

private:
    RecordBlock readPicturePayload();
    void readCursorImage(FrameRecord& out);

    ByteReader in_;
    std::int32_t width_, height_;
    bool cursorRecorded_;
};

}  // namespace rec
