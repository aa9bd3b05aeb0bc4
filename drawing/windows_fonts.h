#pragma once
// Fonts named as on Windows ("宋体", "Arial", ...) mapped to installed fonts of
// the same kind, so that Chinese text always shows. The table
// (windows_fonts.json) is the browser player's too.
#include <QFont>
#include <QString>

namespace drawing {

// A font that asks for `face` first and then for the installed fonts of its
// kind the table lists: Song/Ming faces for 宋体, Hei for 黑体, Kai for 楷体,
// common sans faces for Latin names; the table also says which kind a face it
// does not list takes.
QFont windowsFont(const QString& face, int pointSize = -1);

}  // namespace drawing
