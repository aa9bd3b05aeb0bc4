/*
 * Brings up QtGui without a display and passes on only Qt's critical and fatal messages.
 */
#include "tools/rectool/media/offscreen_gui.h"

#include <cstdio>

namespace rectool {

OffscreenGui::OffscreenGui() {
    // Set before the application below is built, which picks its platform from it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "rectool: %s\n", qPrintable(text));
    });
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

}  // namespace rectool
