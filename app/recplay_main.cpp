// recplay: plays the recording appended to its own file (a self-playing
// program made with `rectool bundle`), or the one appended to the player file
// named on its command line or chosen in the open dialog.
#include <unistd.h>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/closing_signals.h"
#include "app/command_line.h"
#include "app/own_texts.h"
#include "app/player_session.h"
#include "app/recording_check.h"
#include "platform/qt/message_box.h"
#include "platform/qt/open_dialog.h"

namespace app {

namespace {

std::string ownPath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

bool haveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// A terminal to print a usage line on: standard input is one, and the desktop
// did not start this very process (its launcher may pass on the terminal the
// session was started from; GLib names the process it launched).
bool startedFromTerminal() {
    if (!::isatty(STDIN_FILENO)) return false;
    const char* launched = std::getenv("GIO_LAUNCHED_DESKTOP_FILE_PID");
    return !launched || std::atol(launched) != static_cast<long>(::getpid());
}

// Our own texts in the desktop's language (the system's texts have no entry
// and stay as they are), and Qt's own for its dialogs where installed.
class Translations {
public:
    explicit Translations(QCoreApplication& app) {
        const QLocale locale = QLocale::system();
        if (ours_.load(locale, QStringLiteral("recplay"), QStringLiteral("_"), QStringLiteral(":/i18n")))
            app.installTranslator(&ours_);
        if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&qt_);
    }

private:
    QTranslator ours_, qt_;
};

// A self-playing program whose recording does not read: it says so, with what
// is wrong, also to a user who started it from a file manager.
int reportDamagedRecording(int argc, char** argv, const std::string& problem) {
    std::fprintf(stderr, "recplay: this program's own recording is damaged and cannot be played: %s\n",
                 problem.c_str());
    if (haveDisplay()) {
        QApplication app(argc, argv);
        Translations translations(app);
        recplatform::showMessage(own_texts::damagedOwnRecording(problem));
    }
    return 2;
}

}  // namespace

int runRecplay(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string self = ownPath();
    const OwnFile own = self.empty() ? OwnFile{} : inspectOwnFile(self);
    if (own.kind == OwnFile::Kind::Damaged) return reportDamagedRecording(argc, argv, own.problem);
    const Invocation inv =
        parseInvocation(args, own.kind == OwnFile::Kind::Recording ? self : std::string(), startedFromTerminal());
    switch (inv.action) {
    case Invocation::Action::Help: std::printf("%s\n\n%s", kUsage, kHelp); return 0;
    case Invocation::Action::Version: std::printf("recplay %s\n", RECPLAY_VERSION); return 0;
    case Invocation::Action::Usage: std::fprintf(stderr, "%s\n", kUsage); return 1;
    case Invocation::Action::BadValue: std::fprintf(stderr, "recplay: %s\n", inv.problem.c_str()); return 1;
    case Invocation::Action::Open:
        // No dialog can be shown: what recplay takes instead.
        if (!haveDisplay()) {
            std::fprintf(stderr, "%s\n", kUsage);
            return 1;
        }
        break;
    case Invocation::Action::Play: break;
    }
    if (!haveDisplay()) {
        std::vector<std::string> command{"xvfb-run", "-a"};
        command.insert(command.end(), argv, argv + argc);
        std::fprintf(stderr,
                     "recplay: no display to show the window on (DISPLAY is not set); "
                     "without one, play it under a virtual one: %s\n",
                     shellCommand(command).c_str());
        return 1;
    }
    QApplication app(argc, argv);
    Translations translations(app);
    std::string path = inv.playerPath;
    if (inv.action == Invocation::Action::Open) {
        path = recplatform::askFileToOpen(own_texts::openDialogTitle(), own_texts::openDialogFilter()).toStdString();
        if (path.empty()) return 0;
    }
    // The program's own recording was read and checked already when it was found.
    RecordingPtr recording = own.recording;
    if (!recording || path != self) {
        auto checked = checkRecording(path);
        if (!checked) {
            std::fprintf(stderr, "recplay: %s\n", checked.error().c_str());
            recplatform::showMessage(own_texts::cannotPlay(path, checked.failure()));
            return 2;
        }
        recording = *checked;
    }
    // Before the sound device opens; a signal closes the window as its exit
    // command does, and the program then ends by that signal.
    ClosingSignals closingSignals;
    int status = 0;
    {
        PlayerOptions options;
        options.commandLine = inv.commandLine;
        options.rate = inv.rate;
        options.idleLimitMs = inv.idleLimitMs;
        options.pauseAtMarks = inv.pauseAtMarks;
        options.reportFirstFrame = std::getenv("RECPLAY_REPORT_FIRST_FRAME") != nullptr;
        PlayerSession session(std::move(options));
        // Watched before the first section opens: its opening, a frame step, a
        // command and closing may each wait in a message box, and a signal
        // must end the player from any of them.
        closingSignals.watch([&session] {
            // No message box waits for a user any more: those open end as if
            // dismissed (the code that opened them goes on, towards closing),
            // and what is still to say goes to standard error.
            recplatform::setMessageHook(
                [](const QString& text) { std::fprintf(stderr, "recplay: %s\n", text.toUtf8().constData()); });
            for (int i = 0; i < 8 && QApplication::activeModalWidget(); ++i) QApplication::activeModalWidget()->close();
            session.close();
        });
        session.open(std::move(recording));
        status = session.exec();
        closingSignals.watch({});
    }
    // The window and its playback objects (the temporary track) are gone.
    if (const int signal = closingSignals.received()) ClosingSignals::endBy(signal);
    return status;
}

}  // namespace app
