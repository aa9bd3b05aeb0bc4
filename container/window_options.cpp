// The window options of the first section, applied once when the player
// window is created: check marks, colour, caption, border, state and position.
#include "app/play_form.h"
#include "message_box.h"
#include "text_encoding.h"

void TPlayForm::repareplay1(int index) {
    auto section = rec::readSection(file_.bytes(), layout_, index);
    if (!section) {
        showMessage(QString::fromStdString(section.error()));
        return;
    }
    playSettings = section->settings;
    rec::PlaySettings& s = playSettings;
    // A maximized window without a border counts as full screen.
    if (s.fullScreen == 0 && s.sizeableBorder == 0 && s.maximized == 1) s.fullScreen = 1;
    N1->setChecked(s.fullScreen != 0);
    N10->setChecked(s.showTime != 0);
    N2->setChecked(s.autoScale != 0);
    N3->setChecked(s.loopPlay != 0);
    N7->setChecked(s.exitAtEnd != 0);
    windowColor_ = windowsColor(static_cast<std::uint32_t>(s.windowColor));
    setPalette(QPalette(windowColor_));
    // The title is also what the desktop's task bar shows.
    setWindowTitle(QString::fromStdString(rec::gbToUtf8(s.windowTitleText())));
    setBorderAndState(s.sizeableBorder == 1, s.maximized != 0);
    if (s.usePosition == 1) placeWindow(s.windowLeft, s.windowTop);
    else centreOnDesktop();
}
