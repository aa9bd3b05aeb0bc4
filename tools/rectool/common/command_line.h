#pragma once
// What rectool's two programs share on the command line: the usage text, and
// running one of their commands with rectool's exit statuses (0 done, 1 a
// usage error with the usage text, 2 anything else, in one line).
#include <map>
#include <string>

#include "tools/rectool/common/args.h"

namespace rectool {

extern const char* const kUsage;

using Command = int (*)(const Argv&);

int runCommandLine(int argc, char** argv, const std::map<std::string, Command>& commands);

}  // namespace rectool
