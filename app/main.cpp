// recplay: plays the recording appended to its own file (a self-playing
// program made with `rectool bundle`), or the one appended to the player file
// named on its command line.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/command_line.h"
#include "app/play_form.h"
#include "app/recording_check.h"
#include "control/control_form.h"
#include "message_box.h"

namespace {

std::string ownRecording() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !carriesRecording(self.string())) return {};
    return self.string();
}

bool haveDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string own = ownRecording();
    const Invocation inv = parseInvocation(args, own);
    switch (inv.action) {
    case Invocation::Action::Help:
        std::printf("%s\n\nPlays a self-playing screen recording in a window: the picture, the cursor,\n"
                    "the caption and the sound, with a popup menu (right click) and a control\n"
                    "window. A click pauses, Esc quits. playfromto(FIRST,END) plays frames FIRST\n"
                    "to END (from 0) of a single-section recording.\n",
                    kUsage);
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
        std::fprintf(stderr, "recplay: no display to show the window on (DISPLAY is not set); "
                             "without one, play it under a virtual one: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    // The program's own recording was checked already when it was found.
    if (auto problem = inv.playerPath == own ? std::nullopt : checkRecording(inv.playerPath)) {
        std::fprintf(stderr, "recplay: %s\n", problem->c_str());
        recplatform::showMessage(QString::fromStdString(*problem));
        return 2;
    }
    TPlayForm::Options options;
    options.commandLine = inv.commandLine;
    options.reportFirstFrame = std::getenv("RECPLAY_REPORT_FIRST_FRAME") != nullptr;
    TPlayForm player(QString::fromStdString(inv.playerPath), options);
    TControlForm control(player.core());
    player.attachControlForm(&control);
    player.show();
    return app.exec();
}
