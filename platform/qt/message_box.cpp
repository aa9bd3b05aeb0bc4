#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace recplatform {
namespace {

MessageHook& hook() {
    static MessageHook h;
    return h;
}

QString& title() {
    static QString t;
    return t;
}

bool boxesToStandardError() {
    const char* v = std::getenv("RECPLAY_MESSAGE_BOXES");
    return v && std::strcmp(v, "stderr") == 0;
}

}  // namespace

void showMessage(const QString& text, QWidget* parent) {
    if (hook()) {
        hook()(text);
        return;
    }
    if (boxesToStandardError()) {
        std::fprintf(stderr, "message box: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, messageTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageTitle(const QString& t) {
    title() = t;
}

QString messageTitle() {
    return title().isEmpty() ? QApplication::applicationName() : title();
}

void setMessageHook(MessageHook h) {
    hook() = std::move(h);
}

}  // namespace recplatform
