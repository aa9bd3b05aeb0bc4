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

extern const char* const kUsage;
