#pragma once
// The texts recplay adds around the system's own in its message boxes and
// dialogs, in the desktop's language through Qt's translations
// (translations/recplay_*.ts, context "recplay"). The system's texts (its
// menus, captions, readouts and messages) are never translated, nor are the
// library's lines, which these texts only wrap, nor the lines on standard
// error, which are written before Qt starts.
#include <QString>
#include <string>

#include "format/format_error.h"

namespace app {

namespace own_texts {

// A file given on the command line or dropped onto the window that cannot be
// played: one whose tail is not a recording's (an ordinary program or
// document) is said to hold none; for a damaged one `failure`'s line says
// what is wrong.
QString cannotPlay(const std::string& path, const rec::Error& failure);

// A self-playing program whose recording does not read.
QString damagedOwnRecording(const std::string& problem);

// The open dialog.
QString openDialogTitle();
QString openDialogFilter();

// The popup menu's playback rates, after "快速播放".
QString speedMenu();
QString normalSpeed();

}  // namespace own_texts

}  // namespace app
