#pragma once
// The desktop's standard dialog that asks for a file to open.
#include <QString>

class QWidget;

namespace recplatform {

// Returns the chosen file's path, or an empty string when the user cancelled.
// Call it from the user-interface thread.
// A program run by tests with RECPLAY_OPEN_DIALOG set opens no dialog: it
// writes "open dialog: TITLE | FILTER" to standard error and takes the
// variable's value as the answer ("cancel": cancelled).
QString askFileToOpen(const QString& title, const QString& filter, QWidget* parent = nullptr);

}  // namespace recplatform
