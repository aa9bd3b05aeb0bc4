#pragma once
// Rebuilding the recorded picture at any frame of a section, and decoding frames
// one after another from there.
#include <cstdint>
#include <functional>

#include "format/frame_reader.h"
#include "format/picture_builder.h"
#include "format/picture_cache.h"

namespace rec {

class RecordingDecoder {
public:
    RecordingDecoder(Bytes file, const Section& section, PictureBuilder::MessageSink messages = {});

    // Rebuilds the picture after frame `frame` from the last key frame at or
    // before it, applying every record in between. The reader then stands at the
    // start of record frame + 1.
    void seekTo(std::int32_t frame);

    // The same picture as seekTo, from the latest of the key frame and the
    // cache's pictures at or before `frame`; the pictures passed on the way that
    // the cache wants are kept in it. `afterStep`, when given, is called after
    // each record applied past the start, with the frame the rebuild started at
    // (frame() tells where it stands).
    void seekTo(std::int32_t frame, PictureCache& cache, const std::function<void(std::int32_t start)>& afterStep = {});

    // How many records were applied since the decoder was made (key frames and
    // the records after them; a picture taken from the cache counts none).
    std::int64_t recordsApplied() const { return recordsApplied_; }

    // Reads and applies the next record; false after the last one.
    bool step();

    // The frame whose picture is built (-1 before the first seek or step).
    std::int32_t frame() const { return frame_; }
    const PictureBuilder& builder() const { return builder_; }

    // Where the reader stands, from the frame data start: after seekTo(a), the
    // start of record a + 1.
    std::size_t position() const { return reader_.position(); }
    const Image& picture() const { return builder_.picture(); }

    // The key frame a rebuild of `frame` starts from, chosen as the player
    // chooses it: the last key frame at or before it when they ascend.
    const KeyFrame& keyFrameFor(std::int32_t frame) const;

    // Applies the whole picture of a key frame's record; the reader then stands
    // at the next record.
    void decodeKeyFrame(const KeyFrame& key);

private:
    // The start of a rebuild: the key frame applied, or the cached picture taken
    // up, whichever is later but not after `frame`.
    void startAt(std::int32_t frame, const PictureCache* cache);

    const Section& section_;
    FrameReader reader_;
    PictureBuilder builder_;
    std::int32_t frame_ = -1;
    std::int64_t recordsApplied_ = 0;
    KeyFrame implicitFirst_{0, static_cast<std::int32_t>(kFrameRecordsOffset)};
};

// The picture after frame `frame` (0-based) with the cursor in force there.
struct RebuiltFrame {
    Image picture;
    bool hasCursor = false;
    CursorPosition cursor;
    Image cursorIcon;
};
Result<RebuiltFrame> rebuildPicture(Bytes file, const Section& section, std::int32_t frame,
                                    PictureBuilder::MessageSink messages = {});

}  // namespace rec
