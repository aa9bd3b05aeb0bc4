#pragma once
// What recplay was asked to do, from its arguments and from whether its own
// file carries a recording.
#include <string>
#include <vector>

struct Invocation {
    enum class Action { Play, Help, Version, Usage } action = Action::Usage;
    std::string playerPath;   // the player file to play
    std::string commandLine;  // the rest of the command line: the player's own option text
};

// `ownFile` is the path of the running program when it carries a recording of
// its own, else empty. A self-playing program takes its whole command line as
// the option text; plain recplay plays the file named by its first argument
// and takes the rest.
Invocation parseInvocation(const std::vector<std::string>& args, const std::string& ownFile);

// A command as a shell takes it: each word quoted where the shell would read it
// otherwise (the play-range option's parentheses, blanks in a path).
std::string shellCommand(const std::vector<std::string>& words);

extern const char* const kUsage;
extern const char* const kHelp;  // what follows the usage line in --help
