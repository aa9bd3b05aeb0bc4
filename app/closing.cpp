// Closing the player window ends the program: the clock stops, no frame or
// cursor step is left running, the sound device closes, the event loop ends.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "message_box.h"
#include "periodic_timer.h"
#include "play_form.h"

namespace {
// Waits for a step of this thread never last longer than this; a step that
// does is given up on rather than hanging the window.
constexpr qint64 kMaxWaitMs = 5000;
}  // namespace

bool TPlayForm::waitUntilNoFrameStep() {
    QElapsedTimer waited;
    waited.start();
    while (skipCounter != 0) {
        // A frame step suspended on this very thread (under a message box it
        // opened) cannot finish while we wait for it.
        if (frameStepDepth_ > 0 || waited.elapsed() > kMaxWaitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void TPlayForm::FormClose() {
    // Closing runs once; a request or a frame tick that arrives meanwhile does nothing.
    if (closing_) return;
    closing_ = true;
    if (playing == 1 || N6->isChecked()) {
        playing = 0;
        if (recplatform::killTimer(frameTimerId) != 0) showMessage(QStringLiteral("error1"));
        if (recplatform::killTimer(cursorTimerId) != 0) showMessage(QStringLiteral("error2"));
        frameTimerId = cursorTimerId = 0;
        if (recplatform::endTimerPeriod(1) != 0) showMessage(QStringLiteral("error3"));
    }
    setBorderAndState(false, true);
    waitUntilNoFrameStep();
    // The cursor timer is killed, which cancels a send still waiting for us;
    // this only lets a cursor step that is under way on this thread end.
    QElapsedTimer waited;
    waited.start();
    while (inCursorStep != 0 && waited.elapsed() < kMaxWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    skipCounter = -1;
    if (hasAudio) audio.closeAudio(true);
    // The playback objects go with the window: a frame step suspended under a
    // message box may still finish with them.
    QCoreApplication::quit();
}
