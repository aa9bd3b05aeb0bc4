#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace recplatform {
namespace {

MessageHook& hook() {
    static MessageHook h;
    return h;
}

}  // namespace

void showMessage(const QString& text, QWidget* parent) {
    if (hook()) {
        hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageHook(MessageHook h) { hook() = std::move(h); }

}  // namespace recplatform
