// recplay as the process tests run it: the program itself, with two hooks set
// before it starts. RECPLAY_TEST_MESSAGE_BOXES=stderr writes each message
// box's text to standard error as "message box: TEXT" instead of opening a box
// nobody could close; RECPLAY_TEST_OPEN_DIALOG answers the open dialog (a path,
// or "cancel") after writing "open dialog: TITLE | FILTER" to standard error.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/recplay_main.h"
#include "message_box.h"
#include "open_dialog.h"

int main(int argc, char** argv) {
    if (const char* boxes = std::getenv("RECPLAY_TEST_MESSAGE_BOXES"); boxes && std::strcmp(boxes, "stderr") == 0)
        recplatform::setMessageHook([](const QString& text) {
            std::fprintf(stderr, "message box: %s\n", text.toUtf8().constData());
            std::fflush(stderr);
        });
    if (const char* answer = std::getenv("RECPLAY_TEST_OPEN_DIALOG"))
        recplatform::setOpenDialogHook([answer](const QString& title, const QString& filter) {
            std::fprintf(stderr, "open dialog: %s | %s\n", title.toUtf8().constData(), filter.toUtf8().constData());
            std::fflush(stderr);
            return std::strcmp(answer, "cancel") == 0 ? QString() : QString::fromLocal8Bit(answer);
        });
    return runRecplay(argc, argv);
}
