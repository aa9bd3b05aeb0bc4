#include "command_line.h"

const char* const kUsage = "usage: recplay FILE [playfromto(FIRST,END)]  (plays the recording appended to a player file)";

namespace {

std::string join(const std::vector<std::string>& args, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += args[i];
    }
    return out;
}

}  // namespace

Invocation parseInvocation(const std::vector<std::string>& args, const std::string& ownFile) {
    Invocation inv;
    if (!ownFile.empty()) {
        inv.action = Invocation::Action::Play;
        inv.playerPath = ownFile;
        inv.commandLine = join(args, 0);
        return inv;
    }
    if (args.empty()) return inv;
    if (args[0] == "--help" || args[0] == "-h") inv.action = Invocation::Action::Help;
    else if (args[0] == "--version") inv.action = Invocation::Action::Version;
    else if (!args[0].empty() && args[0][0] == '-') inv.action = Invocation::Action::Usage;
    else {
        inv.action = Invocation::Action::Play;
        inv.playerPath = args[0];
        inv.commandLine = join(args, 1);
    }
    return inv;
}
