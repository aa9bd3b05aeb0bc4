// Showing any frame: the picture before it rebuilt from the last key frame at
// or before it, every record after the key frame applied, the stream left where
// the frame step expects it; then the ordinary frame step shows the frame.
#include "app/play_form.h"
#include "control/control_form.h"
#include "message_box.h"
#include "recording_decoder.h"

bool TPlayForm::seekRebuild(std::int32_t a, bool progress) {
    if (!reader_ || a >= streamHeader.frameCount || a < -1) return false;
    if (a == -1) {
        // The frame step then applies record 0 to a builder as a rebuild starts it.
        builder_.emplace(section_, payloadMessages());
        reader_->seekToFirstRecord();
        return true;
    }
    // A message box of the rebuild runs the event loop: ticks delivered there do
    // nothing, and nothing else may step the stream under the rebuild.
    rebuilding_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rebuilding_};
    rec::RecordingDecoder decoder(file_.bytes(), section_, payloadMessages());
    // From the key frame, or a picture kept since if that is later; then every
    // record up to a, the bar on the control window's strip growing after each.
    decoder.seekTo(a, *cache_, [&](std::int32_t from) {
        if (progress && ControlForm) ControlForm->drawSeekProgress(decoder.frame() - from, a - from);
    });
    builder_->restore(decoder.builder().state());
    frameBuffer_ = builder_->picture();
    // The rebuilt buffer holds no readout, so there is none to take out.
    timeDrawnFrame = kNoReadout;
    cursorFromX = decoder.builder().cursor().x;
    cursorFromY = decoder.builder().cursor().y;
    reader_->seek(decoder.position());
    return true;
}

void TPlayForm::showFrameAt(std::int32_t t) {
    if (!reader_ || t < 0 || t >= totalFrames) return;
    try {
        seekRebuild(t - 1, true);
        // The stream then stands where a frame step leaves it: after the cursor
        // position of the frame to show, which becomes the glide's target.
        if (streamHeader.hasCursor()) readCursorTarget();
    } catch (const std::exception& e) {  // a FormatError, or memory running out
        failOnBadRecording(e.what());
        return;
    }
    nextFrame = t;
    if (ControlForm) {
        const auto& keys = section_.keyFrames;
        int i = 0;
        while (i < static_cast<int>(keys.size()) && keys[static_cast<std::size_t>(i)].frame < t) ++i;
        if (i == static_cast<int>(keys.size())) i = std::max(i - 1, 0);
        ControlForm->trackPosition = i;
        ControlForm->TrackBar1->setValue(i);
    }
    onFrameTick();
}
