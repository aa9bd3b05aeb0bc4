#pragma once
// What recplay was asked to do, from its arguments and from whether its own
// file carries a recording.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Invocation {
    enum class Action {
        Play,
        Open,  // ask for the player file with the open dialog, then play it
        Help,
        Version,
        Usage,
        BadValue,  // an option's value is not one it takes: `problem` says which
    } action = Action::Usage;
    std::string playerPath;   // the player file to play
    std::string commandLine;  // the rest of the command line: the player's own option text
    // Watching at one's own pace: --speed R, --idle-limit S, --pause-at-marks,
    // before or after the file (a self-playing program takes them too).
    double rate = 1;
    std::int64_t idleLimitMs = 0;
    bool pauseAtMarks = false;
    std::string problem;
};

// `ownFile` is the path of the running program when it carries a recording of
// its own, else empty. A self-playing program takes its whole command line as
// the option text; plain recplay plays the file named by its first argument
// and takes the rest. Without a file it asks for one with --open, or when it
// was not started from a terminal (`fromTerminal` false: from the desktop's
// menu), where a usage line would reach nobody.
Invocation parseInvocation(std::vector<std::string> args, const std::string& ownFile, bool fromTerminal);

// A command as a shell takes it: each word quoted where the shell would read it
// otherwise (the play-range option's parentheses, blanks in a path).
std::string shellCommand(const std::vector<std::string>& words);

extern const char* const kUsage;
extern const char* const kHelp;  // what follows the usage line in --help

}  // namespace app
