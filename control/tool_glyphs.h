#pragma once
// The four 16 x 16 glyphs of the control window's tool bar, drawn in code:
// 0 restart, 1 pause, 2 stop, 3 fast play.
#include <QIcon>

namespace control {

enum class ToolGlyph { Restart = 0, Pause = 1, Stop = 2, FastPlay = 3 };

QIcon toolGlyph(ToolGlyph glyph);

}  // namespace control
