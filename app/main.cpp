// recplay: plays the recording appended to its own file (a self-playing
// program made with `rectool bundle`), or the one appended to the player file
// named on its command line.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/closing_signals.h"
#include "app/command_line.h"
#include "app/play_form.h"
#include "app/recording_check.h"
#include "control/control_form.h"
#include "message_box.h"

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

// A self-playing program whose recording does not read: it says so, with what
// is wrong, also to a user who started it from a file manager.
int reportDamagedRecording(int argc, char** argv, const std::string& problem) {
    std::fprintf(stderr, "recplay: this program's own recording is damaged and cannot be played: %s\n",
                 problem.c_str());
    if (haveDisplay()) {
        QApplication app(argc, argv);
        recplatform::showMessage(QStringLiteral("This program's own recording is damaged and cannot be played:\n%1")
                                     .arg(QString::fromStdString(problem)));
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string self = ownPath();
    const OwnFile own = self.empty() ? OwnFile{} : inspectOwnFile(self);
    if (own.kind == OwnFile::Kind::Damaged) return reportDamagedRecording(argc, argv, own.problem);
    const Invocation inv = parseInvocation(args, own.kind == OwnFile::Kind::Recording ? self : std::string());
    switch (inv.action) {
    case Invocation::Action::Help:
        std::printf("%s\n\n%s", kUsage, kHelp);
        return 0;
    case Invocation::Action::Version:
        std::printf("recplay %s\n", RECPLAY_VERSION);
        return 0;
    case Invocation::Action::Usage:
        std::fprintf(stderr, "%s\n", kUsage);
        return 1;
    case Invocation::Action::Play:
        break;
    }
    if (!haveDisplay()) {
        std::vector<std::string> command{"xvfb-run", "-a"};
        command.insert(command.end(), argv, argv + argc);
        std::fprintf(stderr, "recplay: no display to show the window on (DISPLAY is not set); "
                             "without one, play it under a virtual one: %s\n",
                     shellCommand(command).c_str());
        return 1;
    }
    QApplication app(argc, argv);
    // The program's own recording was checked already when it was found.
    if (auto problem = inv.playerPath == self ? std::nullopt : checkRecording(inv.playerPath)) {
        std::fprintf(stderr, "recplay: %s\n", problem->c_str());
        recplatform::showMessage(QString::fromStdString(*problem));
        return 2;
    }
    // Before the sound device opens; a signal closes the window as its exit
    // command does, and the program then ends by that signal.
    ClosingSignals closingSignals;
    int status = 0;
    {
        TPlayForm::Options options;
        options.commandLine = inv.commandLine;
        options.reportFirstFrame = std::getenv("RECPLAY_REPORT_FIRST_FRAME") != nullptr;
        TPlayForm player(QString::fromStdString(inv.playerPath), options);
        TControlForm control(player.core());
        player.attachControlForm(&control);
        closingSignals.watch([&player] {
            // No message box waits for a user any more: an open one is closed,
            // and what closing still has to say goes to standard error.
            recplatform::setMessageHook([](const QString& text) {
                std::fprintf(stderr, "recplay: %s\n", text.toUtf8().constData());
            });
            for (int i = 0; i < 8 && QApplication::activeModalWidget(); ++i) QApplication::activeModalWidget()->close();
            player.close();
        });
        player.show();
        // A window closed while it opened has no loop to leave.
        if (!player.isClosing()) status = app.exec();
        closingSignals.watch({});
    }
    // The window and its playback objects (the temporary track) are gone.
    if (const int signal = closingSignals.received()) ClosingSignals::endBy(signal);
    return status;
}
