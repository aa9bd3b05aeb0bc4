#include "own_texts.h"

#include <QCoreApplication>

namespace own_texts {

QString notARecording(const std::string& problem) {
    return QCoreApplication::translate("recplay", "This file is not a recording that can be played:\n%1")
        .arg(QString::fromStdString(problem));
}

QString damagedOwnRecording(const std::string& problem) {
    return QCoreApplication::translate("recplay", "This program's own recording is damaged and cannot be played:\n%1")
        .arg(QString::fromStdString(problem));
}

QString openDialogTitle() {
    return QCoreApplication::translate("recplay", "Open a player file");
}

QString speedMenu() {
    return QCoreApplication::translate("recplay", "Speed");
}

QString normalSpeed() {
    return QCoreApplication::translate("recplay", "Normal");
}

// Upper case too: files copied from Windows often are.
QString openDialogFilter() {
    return QCoreApplication::translate("recplay", "Player files (*.exe *.EXE);;All files (*)");
}

}  // namespace own_texts
