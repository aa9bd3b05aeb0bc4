/*
 * Unpacks one sound chunk into a file through its descriptor, relays the progress to the view, and
 * turns each failure into a message and -1.
 */
#include "player/track_unpacking.h"

#include <unistd.h>

#include "format/audio_unpack.h"

namespace player {

int unpackTrack(const std::function<int()>& openTrack, rec::Bytes chunk, std::int32_t audioCoding,
                const TrackUnpacking& options, PlayerView& view) {
    const int fd = openTrack();
    if (fd < 0) {
        view.showMessage("failed2");
        return -1;
    }
    bool shown = false;
    rec::AudioProgress progress;
    progress.begin = [&](int maximum) {
        if (!options.showProgress) return;
        view.progressBegin(maximum, options.section);
        shown = true;
    };
    progress.step = [&](int position) {
        // Steps are dropped unless begin has opened the window.
        if (shown) view.progressStep(position);
    };
    rec::FileAudioSink sink(fd);
    rec::AudioUnpackResult result = rec::unpackAudio(chunk, audioCoding, sink, &progress);
    // Closed before the result is looked at, so the failure returns below release the descriptor
    // too. A failed unpacking is reported ahead of a failed close.
    const bool closed = ::close(fd) == 0;
    if (shown) view.progressEnd();  // the window goes before any message appears
    if (result.code != 1) {
        view.showMessage(result.message);
        return -1;
    }
    if (!closed) {
        view.showMessage("failed2");
        return -1;
    }
    return 1;
}

}  // namespace player
