/*
 * Builds recplay's own messages and dialog texts. The English strings are also the keys by which
 * Qt finds a translation, so rewording one here loses its translation until the .ts files follow.
 * Each call looks its text up anew.
 */
#include "app/own_texts.h"

#include <QCoreApplication>

#include "format/text_encoding.h"

namespace app {

namespace own_texts {

QString cannotPlay(const std::string& path, const rec::Error& failure) {
    if (failure.kind == rec::Error::Kind::NoRecording)
        return QCoreApplication::translate("recplay", "%1 holds no recording.")
            .arg(QString::fromStdString(rec::fileNameText(path)));
    // %1 is filled in after translation, so each language can place it where it needs to.
    return QCoreApplication::translate("recplay", "This file is not a recording that can be played:\n%1")
        .arg(QString::fromStdString(rec::fileNameText(failure.message)));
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
    // Two semicolons separate the filters; the second keeps files without .exe within reach, such
    // as a self-playing ./demo.
    return QCoreApplication::translate("recplay", "Player files (*.exe *.EXE);;All files (*)");
}

}  // namespace own_texts

}  // namespace app
