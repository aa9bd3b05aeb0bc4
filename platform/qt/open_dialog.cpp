#include "open_dialog.h"

#include <QFileDialog>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace recplatform {

QString askFileToOpen(const QString& title, const QString& filter, QWidget* parent) {
    if (const char* answer = std::getenv("RECPLAY_OPEN_DIALOG")) {
        std::fprintf(stderr, "open dialog: %s | %s\n", title.toUtf8().constData(), filter.toUtf8().constData());
        std::fflush(stderr);
        return std::strcmp(answer, "cancel") == 0 ? QString() : QString::fromLocal8Bit(answer);
    }
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

}  // namespace recplatform
