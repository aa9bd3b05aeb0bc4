/*
 * Asks the hook for a path when one is set, otherwise Qt's file dialog.
 */
#include "platform/qt/open_dialog.h"

#include <QFileDialog>

namespace recplatform {
namespace {

OpenDialogHook& hook() {
    static OpenDialogHook h;
    return h;
}

}  // namespace

QString askFileToOpen(const QString& title, const QString& filter, QWidget* parent) {
    // The hook's answer is returned unchanged; it never sees `parent`.
    if (hook()) return hook()(title, filter);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

void setOpenDialogHook(OpenDialogHook h) {
    hook() = std::move(h);
}

}  // namespace recplatform
