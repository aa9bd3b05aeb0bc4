// Rebuilding the picture at a frame: from the last key frame at or before it,
// every record after it applied, the stream left at the next record.
#include "app/play_form.h"
#include "message_box.h"
#include "recording_decoder.h"

bool TPlayForm::seekRebuild(std::int32_t a) {
    if (!reader_ || a >= streamHeader.frameCount || a < -1) return false;
    if (a == -1) {
        reader_->seekToFirstRecord();
        return true;
    }
    rec::RecordingDecoder decoder(file_.bytes(), section_, [this](std::int32_t, const std::string& message) {
        showMessage(QString::fromStdString(message));
    });
    decoder.seekTo(a);
    *builder_ = decoder.builder();
    cursorFromX = decoder.builder().cursor().x;
    cursorFromY = decoder.builder().cursor().y;
    reader_->seek(decoder.position());
    return true;
}
