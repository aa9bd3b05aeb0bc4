#pragma once
// The desktop's standard dialog that asks for a file to open.
#include <QString>
#include <functional>

class QWidget;

namespace recplatform {

// Returns the chosen file's path, or an empty string when the user cancelled.
// Call it from the user-interface thread.
QString askFileToOpen(const QString& title, const QString& filter, QWidget* parent = nullptr);

// Tests answer the dialog instead of showing it: while a hook is set it is
// asked with the dialog's title and filter, and its answer is the dialog's.
// An empty hook restores the dialog.
using OpenDialogHook = std::function<QString(const QString& title, const QString& filter)>;
void setOpenDialogHook(OpenDialogHook hook);

}  // namespace recplatform
