// Showing any frame: the picture before it rebuilt from the last key frame at
// or before it (or a picture the seek cache kept since), every record after it
// applied, the stream left where the frame step expects it; then the ordinary
// frame step shows the frame. And the track bar's jump to a key frame.
#include "format/recording_decoder.h"
#include "player/playback_core.h"

namespace player {

bool PlaybackCore::seekRebuild(std::int32_t a, bool progress) {
    if (!reader_ || a >= streamHeader_.frameCount || a < -1) return false;
    if (a == -1) {
        // The frame step then applies record 0 to a builder as a rebuild starts it.
        builder_.emplace(*section_, payloadMessages());
        reader_->seekToFirstRecord();
        damageAll();
        return true;
    }
    // A message box of the rebuild runs other work: ticks delivered there do
    // nothing, and nothing else may step the stream under the rebuild.
    rebuilding_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rebuilding_};
    rec::RecordingDecoder decoder(recording_->bytes(), *section_, payloadMessages());
    decoder.seekTo(a, *cache_, [&](std::int32_t from) {
        if (progress) listeners_.seekProgress(decoder.frame() - from, a - from);
    });
    builder_->restore(decoder.builder().state());
    frameBuffer_ = builder_->picture();
    damageAll();
    // The rebuilt buffer holds no readout, so there is none to take out.
    timeDrawnFrame_ = kNoReadout;
    cursorFromX_ = decoder.builder().cursor().x;
    cursorFromY_ = decoder.builder().cursor().y;
    reader_->seek(decoder.position());
    return true;
}

void PlaybackCore::showFrameAt(std::int32_t t) {
    if (!reader_ || t < 0 || t >= totalFrames_) return;
    try {
        seekRebuild(t - 1, true);
        // The stream then stands where a frame step leaves it: after the cursor
        // position of the frame to show, which becomes the glide's target.
        if (streamHeader_.hasCursor()) readCursorTarget();
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        failOnBadRecording(e.what());
        return;
    }
    nextFrame_ = t;
    onFrameTick();
}

bool PlaybackCore::jumpToKeyFrame(int p) {
    const auto keys = keyFrames();
    // A recording without a key-frame list still has its first record to go back to.
    const rec::KeyFrame first{0, static_cast<std::int32_t>(rec::kFrameRecordsOffset)};
    if (p < 0 || (p >= static_cast<int>(keys.size()) && !(keys.empty() && p == 0))) return false;
    const rec::KeyFrame key = keys.empty() ? first : keys[static_cast<std::size_t>(p)];
    if (!reader_ || closing_) return false;
    // Wait for a frame step under way; one suspended on this thread (under its
    // message box) cannot end, and the jump is then dropped.
    if (!waitUntilNoFrameStep()) return false;
    gate_.beginJump();
    try {
        // The stream stands after the key frame's cursor position, as between
        // two frame steps; the cursor keeps the target it had.
        reader_->seek(static_cast<std::size_t>(key.offset));
        if (streamHeader_.hasCursor()) jumpedCursor_ = reader_->readCursorPosition();
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        gate_.open();
        failOnBadRecording(e.what());
        return false;
    }
    nextFrame_ = key.frame;
    jumpStep_ = true;
    onFrameTick();
    jumpStep_ = false;
    if (closing_) return true;
    cursorStep_ = cursorStepCount_;
    if (hasAudio_ && !fastPlay_ && !paused_) audio_.resyncAudio(streamHeader_.frameInterval, nextFrame_);
    gate_.open();
    return true;
}

}  // namespace player
