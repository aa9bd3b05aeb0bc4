#pragma once
// The simple modal message box with an OK button in which the player reports
// failures, with the system's own texts ("读取声音失败", "failed2", ...).
#include <QString>
#include <functional>

class QWidget;

namespace recplatform {

// Shows `text` and returns when the user has closed the box. Call it from the
// user-interface thread.
void showMessage(const QString& text, QWidget* parent = nullptr);

// The boxes' title: the application's title (the recording's window title).
// Empty: the application's name.
void setMessageTitle(const QString& title);
QString messageTitle();

// Tests capture messages instead of showing them: while a hook is set it
// receives every text and no box opens. An empty hook restores the box.
using MessageHook = std::function<void(const QString&)>;
void setMessageHook(MessageHook hook);

}  // namespace recplatform
