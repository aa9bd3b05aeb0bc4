// recplay as the process tests run it: the program itself, with hooks that a
// test sets through the environment, read by this program's own entry (the
// shipped recplay has none of them):
//   RECPLAY_TEST_MESSAGE_BOXES=stderr  each message box's text goes to standard
//       error as "message box: TEXT" instead of opening a box nobody could close;
//   RECPLAY_TEST_OPEN_DIALOG=PATH|cancel  answers the open dialog after writing
//       "open dialog: TITLE | FILTER" to standard error;
//   RECPLAY_TEST_SHOW_BOXES=1  boxes open for real; each says "message box
//       shown: TEXT" on standard error when it is on the screen;
//   RECPLAY_TEST_DISMISS=TEXT  a box with this text is dismissed, as by its OK;
//   RECPLAY_TEST_ACTION=close|goto:TEXT with RECPLAY_TEST_AFTER_MS=N  N ms after
//       the start: the exit command, or the control window's go-to-frame asked
//       for TEXT.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/play_form.h"
#include "app/recplay_main.h"
#include "control/control_form.h"
#include "platform/qt/message_box.h"
#include "platform/qt/open_dialog.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

void say(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// Watches the boxes as they show.
class BoxWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            say(QStringLiteral("message box shown: ") + box->text());
            if (box->text() == env("RECPLAY_TEST_DISMISS")) QTimer::singleShot(50, box, &QMessageBox::accept);
        }
        return false;
    }
};

void runAction(const QString& action) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* player = dynamic_cast<TPlayForm*>(w); player && action == QStringLiteral("close")) {
            player->N8Click();
            return;
        }
        if (auto* control = dynamic_cast<TControlForm*>(w); control && action.startsWith(QStringLiteral("goto:"))) {
            control->show();
            control->Edit1->setText(action.mid(5));
            control->Button10Click();
            return;
        }
    }
}

// Runs once the application object exists.
void installHooks() {
    if (env("RECPLAY_TEST_SHOW_BOXES") == QStringLiteral("1")) qApp->installEventFilter(new BoxWatch);
    const QString action = env("RECPLAY_TEST_ACTION");
    if (!action.isEmpty())
        QTimer::singleShot(env("RECPLAY_TEST_AFTER_MS").toInt(), qApp, [action] { runAction(action); });
}
Q_COREAPP_STARTUP_FUNCTION(installHooks)

}  // namespace

int main(int argc, char** argv) {
    if (env("RECPLAY_TEST_MESSAGE_BOXES") == QStringLiteral("stderr"))
        recplatform::setMessageHook([](const QString& text) { say(QStringLiteral("message box: ") + text); });
    if (const char* answer = std::getenv("RECPLAY_TEST_OPEN_DIALOG"))
        recplatform::setOpenDialogHook([answer](const QString& title, const QString& filter) {
            say(QStringLiteral("open dialog: ") + title + QStringLiteral(" | ") + filter);
            return std::strcmp(answer, "cancel") == 0 ? QString() : QString::fromLocal8Bit(answer);
        });
    return runRecplay(argc, argv);
}
