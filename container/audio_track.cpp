/*
 * Runs the unpacking of a section's audio chunk into an open descriptor and turns its outcome into
 * 1, or a message and -1. The unpacker reports back through two callbacks that share one window:
 * begin may create it, step moves its bar.
 */
#include "container/audio_track.h"

#include <QLabel>
#include <QProgressBar>
#include <memory>
#include <unistd.h>

#include "audio_unpack.h"
#include "container/jd_form.h"
#include "message_box.h"

int unpackAudio(const std::function<int()>& openTrack, rec::Bytes chunk, std::int32_t audioCoding,
                const AudioTrackOptions& options) {
    const int fd = openTrack();
    if (fd < 0) {
        recplatform::showMessage(QStringLiteral("failed2"), options.owner);
        return -1;
    }
    std::unique_ptr<TJdForm> form;
    rec::AudioProgress progress;
    progress.begin = [&](int maximum) {
        if (!options.showProgress) return;
        form = std::make_unique<TJdForm>(options.owner);
        form->ProgressBar1()->setMaximum(maximum);
        form->ProgressBar1()->setValue(0);
        // currentSection counts from 0, so 0 is shown as 第1节.
        if (options.multiSection)
            form->Label1()->setText(QStringLiteral("正在打开第%1节").arg(options.currentSection + 1));
        form->showCentred();
        form->repaint();
    };
    progress.step = [&](int position) {
        // Without showProgress begin creates no window, so afterStep is not called either.
        if (!form) return;
        form->ProgressBar1()->setValue(position);
        form->repaint();  // at once, without handling other events
        if (options.afterStep) options.afterStep(*form);
    };
    rec::FileAudioSink sink(fd);
    rec::AudioUnpackResult result = rec::unpackAudio(chunk, audioCoding, sink, &progress);
    // Closed before the result is examined, so a failed unpacking releases the descriptor too; a
    // delayed write error may surface only here.
    const bool closed = ::close(fd) == 0;
    form.reset();  // the window goes before any message appears
    if (result.code != 1) {
        recplatform::showMessage(QString::fromStdString(result.message), options.owner);
        return -1;
    }
    if (!closed) {
        recplatform::showMessage(QStringLiteral("failed2"), options.owner);
        return -1;
    }
    return 1;
}
