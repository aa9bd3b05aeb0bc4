#pragma once
// Fonts named as on Windows ("宋体", "Arial", ...) mapped to installed fonts of
// the same kind, so that Chinese text always shows.
#include <QFont>
#include <QString>

namespace recplatform {

// A font that asks for `face` first and then for installed fonts of its kind:
// Song/Ming-style CJK faces for 宋体 and other CJK names, common sans faces for
// the rest.
QFont windowsFont(const QString& face, int pointSize = -1);

}  // namespace recplatform
