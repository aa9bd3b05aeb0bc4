/*
 * Shows a modal box, or hands the text to the hook when one is set; hook and title are
 * function-local statics, created on first use.
 */
#include "platform/qt/message_box.h"

#include <QApplication>
#include <QMessageBox>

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

}  // namespace

void showMessage(const QString& text, QWidget* parent) {
    if (hook()) {
        hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, messageTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageTitle(const QString& t) {
    title() = t;
}

QString messageTitle() {
    // Looked up on each call, so a later change of application name still shows.
    return title().isEmpty() ? QApplication::applicationName() : title();
}

void setMessageHook(MessageHook h) {
    hook() = std::move(h);
}

}  // namespace recplatform
