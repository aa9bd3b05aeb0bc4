/*
 * Turns a sequence of pictures into one section. Each added frame is compared with the picture
 * before it and appended to a growing record buffer, so frames must be added in playback order.
 * Finishing puts the audio in front of the header and those records, and the text lists, settings
 * and tail behind them. It changes no state, so the same section can be written again for another
 * start offset.
 */
#include "format/writer/section_writer.h"

#include <stdexcept>

#include "format/audio_pack.h"
#include "format/block_codec.h"
#include "format/container.h"
#include "format/jpeg.h"
#include "format/writer/byte_writer.h"
#include "format/writer/changed_rects.h"

namespace rec {

SectionWriter::SectionWriter(SectionOptions options) : opt_(std::move(options)) {
    // Derived from the marks, overriding what the caller set, so the flag agrees with whether
    // finish writes a mark list.
    opt_.settings.hasMarkList = opt_.marks.empty() ? 0 : 1;
    if (!opt_.wav.empty()) audioChunk_ = packAudio(opt_.wav, opt_.settings.audioCoding);
}

std::vector<std::uint8_t> SectionWriter::encode(const Image& picture) const {
    if (opt_.settings.imageCoding == 0) return encodeJpeg(picture, opt_.jpegQuality);
    return encodeBlockImage(picture, opt_.settings.imageCoding);
}

static Image crop(const Image& src, const Rect& r) {
    Image out(r.width, r.height);
    for (int y = 0; y < out.height; ++y) std::copy_n(src.row(r.y + y) + r.x, out.width, out.row(y));
    return out;
}

// The size and cursor checks come before anything is appended, so a frame they refuse leaves the
// records as they were.
void SectionWriter::addFrame(const Image& picture, const CursorSample& cursor) {
    const std::int32_t k = frameCount_;
    if (k > 0 && (picture.width != previous_.width || picture.height != previous_.height))
        throw std::invalid_argument("every frame of a section must have the first frame's size");
    // Kept even when this frame is not a key frame, because a later key frame must repeat the
    // image last set.
    if (!cursor.icon.empty()) currentIcon_ = cursor.icon;
    if (opt_.cursorRecorded && k == 0 && currentIcon_.empty())
        throw std::invalid_argument("the first frame must bring a cursor image");

    // With spacing 10 the key frames are 0, 10, 20 and so on; with 0 the second test is skipped,
    // which also avoids dividing by zero.
    const bool key = k == 0 || (opt_.keyFrameSpacing > 0 && k % opt_.keyFrameSpacing == 0);
    // Must be taken before the frame's first byte is appended, so that the offset points at the
    // start of its record.
    if (key) keyFrames_.push_back({k, static_cast<std::int32_t>(kFrameRecordsOffset + records_.size())});

    ByteWriter w(records_);
    if (opt_.cursorRecorded) {
        w.i32(cursor.x);
        w.i32(cursor.y);
        // A key frame always carries the cursor image, so playback can start there.
        const std::vector<std::uint8_t>& icon = key ? currentIcon_ : cursor.icon;
        w.i32(static_cast<std::int32_t>(icon.size()));
        w.bytes(icon);
    }
    auto block = [&](const Rect& r, const std::vector<std::uint8_t>& payload) {
        w.i32(k);
        for (int v : {r.x, r.y, r.right(), r.bottom()}) w.i32(v);
        w.i32(static_cast<std::int32_t>(payload.size()));
        w.bytes(payload);
    };
    // Frame 0 is stored as just a length and a payload, with no frame number or rectangle; later
    // key frames use an ordinary block that covers the whole picture.
    if (k == 0) {
        std::vector<std::uint8_t> payload = encode(picture);
        w.i32(static_cast<std::int32_t>(payload.size()));
        w.bytes(payload);
    } else if (key) {
        block({0, 0, picture.width, picture.height}, encode(picture));
    } else {
        // A picture equal to the previous one gives no rectangles, so its record holds only the
        // cursor fields, if recorded, and the closing number.
        for (const Rect& r : changedRects(previous_, picture)) block(r, encode(crop(picture, r)));
    }
    // Closes the frame's blocks: each block begins with k, so for later frames a negative number
    // in that place marks the end. For frame 0 the value is 0.
    w.i32(-k);
    previous_ = picture;
    ++frameCount_;
}

std::vector<std::uint8_t> SectionWriter::finish(std::int32_t recordedStart) const {
    if (frameCount_ == 0) throw std::invalid_argument("a section needs at least one frame");
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    const bool audio = !opt_.wav.empty();
    // streamLink: where the frame data began when the section was written.
    w.i32(audio ? recordedStart + 4 + static_cast<std::int32_t>(audioChunk_.size()) : 0);
    w.bytes(audioChunk_);

    StreamHeader h;
    h.frameWidth = previous_.width;
    h.frameHeight = previous_.height;
    h.frameCount = frameCount_;
    h.frameInterval = opt_.frameInterval;
    h.cursorRecorded = opt_.cursorRecorded ? 1 : 0;
    serializeStreamHeader(h, opt_.caption, out);
    w.bytes(records_);

    if (!opt_.marks.empty()) {
        std::vector<std::string> lines;
        for (const MarkRecord& m : opt_.marks) {
            lines.insert(lines.end(), {m.frameText, m.xText, m.yText, m.kind});
            // Pads the unread values to four, so every mark takes exactly eight lines.
            for (std::size_t i = 0; i < 4; ++i) lines.push_back(i < m.unread.size() ? m.unread[i] : "0");
        }
        std::string text = joinLines(lines);
        w.bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        // The length stands after its text, here and for the key frame list, so the lists can be
        // located going backward from the settings.
        w.i32(static_cast<std::int32_t>(text.size()));
    }
    std::vector<std::string> keyLines;
    for (const KeyFrame& kf : keyFrames_) {
        keyLines.push_back(std::to_string(kf.frame));
        keyLines.push_back(std::to_string(kf.offset));
    }
    std::string keyText = joinLines(keyLines);
    w.bytes({reinterpret_cast<const std::uint8_t*>(keyText.data()), keyText.size()});
    w.i32(static_cast<std::int32_t>(keyText.size()));
    opt_.settings.serialize(out);

    // The tail: 28 bytes the player does not read, recordedStart, and our tag.
    w.zeros(28);
    w.i32(recordedStart);
    w.text("recplay", 12);
    return out;
}

}  // namespace rec
