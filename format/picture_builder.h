#pragma once
// The recorded picture as frame records are applied to it: the back buffer
// (picture only, no cursor or overlays), with the cursor position and image in
// force.
#include <cstdint>
#include <functional>
#include <string>

#include "format/frame_reader.h"
#include "format/image.h"

namespace rec {

class PictureBuilder {
public:
    // Receives a payload's failure message (the player shows it; the picture is
    // drawn without that block).
    using MessageSink = std::function<void(std::int32_t frame, const std::string& message)>;

    explicit PictureBuilder(const Section& section, MessageSink messages = {});

    // Draws the record's pictures (a full picture for record 0 and key frames,
    // otherwise its blocks in stored order, clipped) and takes its cursor fields.
    // `mirror`, when given, receives every decoded picture too, at the same place
    // (the player's back buffer, which also carries overlays).
    void apply(const FrameRecord& record, Image* mirror = nullptr);

    // What a rebuild at a frame leaves behind, to be taken up again later.
    struct State {
        Image picture;
        Image cursorIcon;
        CursorPosition cursor;
    };
    State state() const { return State{picture_, cursorIcon_, cursor_}; }
    void restore(const State& s);

    const Image& picture() const { return picture_; }
    Image& picture() { return picture_; }
    const Image& cursorIcon() const { return cursorIcon_; }
    CursorPosition cursor() const { return cursor_; }
    bool hasCursor() const { return hasCursor_; }

private:
    void report(std::int32_t frame, const std::string& message);

    std::int32_t imageCoding_;
    bool hasCursor_;
    Image picture_;
    Image cursorIcon_;
    CursorPosition cursor_;
    MessageSink messages_;
    Image block_;  // a block not drawn straight into the picture
};

}  // namespace rec
