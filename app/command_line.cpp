/*
 * Turns the argument list into an Invocation, and a word list back into a line a shell can read.
 * parseInvocation() first lets takePaceOptions() remove the pace options wherever they stand, then
 * decides the action from what is left: the program's own recording comes first, then an empty
 * list, then the first word. Nothing is opened or printed here; a bad value travels back as text
 * in `problem`.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "player/pace_options.h"

namespace app {

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what lets other files link to this text and to kHelp.
const char* const kUsage =
    "usage: recplay FILE ['playfromto(FIRST,END)'] [--speed R] [--idle-limit S] [--pause-at-marks] | recplay --open  "
    "(plays the recording appended to a player file; --open asks for the file)";

// The ranges for --speed and --idle-limit are plain text here and again in the messages of
// takePaceOptions(). Neither follows the parsers, so a changed range has to be edited in both
// places.
const char* const kHelp =
    "Plays a self-playing screen recording in a window: the picture, the cursor,\n"
    "the caption and the sound, with a popup menu (right click) and a control\n"
    "window. 'playfromto(FIRST,END)' plays frames FIRST to END (from 0) of a\n"
    "single-section recording; the shell needs the quotes.\n"
    "\n"
    "--speed R plays R times as fast (0.25 to 4; the sound keeps its pitch);\n"
    "--idle-limit S shortens every still and silent stretch longer than S\n"
    "seconds to S; --pause-at-marks pauses at each mouse click of the recording\n"
    "(Space goes on). They go before or after the file, also for a\n"
    "self-playing program.\n"
    "\n"
    "--open, or starting recplay without a file from the desktop's menu (not\n"
    "from a terminal), asks for the player file with the open dialog; cancelling\n"
    "it ends recplay with status 0. A player file dropped onto the window plays\n"
    "in place of the current recording.\n"
    "\n"
    "  recplay demo.exe\n"
    "  recplay demo.exe 'playfromto(5,20)'\n"
    "  recplay --speed 1.5 --idle-limit 2 demo.exe\n"
    "  recplay --open\n"
    "  ./demo 'playfromto(5,20)'              # a self-playing program\n"
    "\n"
    "Mouse and keys:\n"
    "  click on the picture   pause / resume\n"
    "  right click            the popup menu\n"
    "  Esc                    quit\n"
    "  Space                  pause / resume\n"
    "  F, F11                 full screen on / off\n"
    "  Left, Right            one frame back / forward (pauses first)\n"
    "  Home                   restart\n"
    "  [ and ]                slower / faster by a step (0.5 0.75 1 1.25 1.5 2 3)\n"
    "  Backspace              normal speed\n"
    "  PageUp, PageDown       previous / next section\n"
    "  comma, period          previous / next mouse click (pauses first)\n"
    "  drop a player file     play it instead\n";

namespace {

// Joins with single blanks and no quoting, so the borders between words are lost: {"a b", "c"} and
// {"a", "b c"} give the same text. A `from` at or past the end gives an empty string.
std::string join(const std::vector<std::string>& args, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < args.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += args[i];
    }
    return out;
}

std::string shellWord(const std::string& word) {
    // An empty word is not plain, as it would vanish from the command unless quoted. The unsigned
    // char keeps isalnum() defined for bytes above 127, and the test for 0 is needed because
    // strchr() also finds the terminating zero of its list.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return std::isalnum(c) || (c != 0 && std::strchr("@%+=:,./_-", c) != nullptr);
    });
    if (plain) return word;
    std::string out = "'";
    // Inside single quotes a shell has no escape, so a quote closes the string, stands escaped,
    // and opens it again: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string shellCommand(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += shellWord(w);
    }
    return out;
}

namespace {

// Takes the options of watching at one's own pace out of `args`; false with
// `inv.problem` set when a value is not one the option takes.
bool takePaceOptions(std::vector<std::string>& args, Invocation& inv) {
    // Words that are not pace options collect here in their order; `args` is replaced only once
    // every value has parsed, so on failure it is unchanged, while `inv` may already hold earlier
    // options.
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--pause-at-marks") {
            inv.pauseAtMarks = true;
            continue;
        }
        if (a != "--speed" && a != "--idle-limit") {
            rest.push_back(a);
            continue;
        }
        // The next word is taken as the value even if it looks like an option: in "--speed --open"
        // the value is "--open". With no next word the parser gets an empty string. When an option
        // is repeated, the last value counts.
        const std::string value = i + 1 < args.size() ? args[++i] : std::string();
        if (a == "--speed") {
            const auto rate = player::parseRate(value);
            if (!rate) {
                inv.problem = "--speed takes a rate from 0.25 to 4 (such as 1.5), not '" + value + "'";
                return false;
            }
            inv.rate = *rate;
        } else {
            const auto ms = player::parseIdleSeconds(value);
            if (!ms) {
                inv.problem = "--idle-limit takes seconds from 0.1 to 3600 (such as 2), not '" + value + "'";
                return false;
            }
            inv.idleLimitMs = *ms;
        }
    }
    args = std::move(rest);
    return true;
}

}  // namespace

Invocation parseInvocation(std::vector<std::string> args, const std::string& ownFile, bool fromTerminal) {
    Invocation inv;
    // Runs before the first word is looked at, so that options may precede the file: --speed 1.5
    // demo.exe 'playfromto(5,20)' leaves demo.exe as args[0], with rate 1.5 and the play range as
    // commandLine.
    if (!takePaceOptions(args, inv)) {
        inv.action = Invocation::Action::BadValue;
        return inv;
    }
    // A self-playing program returns before the checks below, so even --help is passed on as its
    // option text.
    if (!ownFile.empty()) {
        inv.action = Invocation::Action::Play;
        inv.playerPath = ownFile;
        inv.commandLine = join(args, 0);
        return inv;
    }
    if (args.empty()) {
        // From a terminal the action keeps its default, Usage.
        if (!fromTerminal) inv.action = Invocation::Action::Open;
        return inv;
    }
    if (args[0] == "--help" || args[0] == "-h") inv.action = Invocation::Action::Help;
    else if (args[0] == "--version") inv.action = Invocation::Action::Version;
    else if (args[0] == "--open") {
        inv.action = Invocation::Action::Open;
        inv.commandLine = join(args, 1);
    } else if (!args[0].empty() && args[0][0] == '-') inv.action = Invocation::Action::Usage;
    else {
        inv.action = Invocation::Action::Play;
        inv.playerPath = args[0];
        inv.commandLine = join(args, 1);
    }
    return inv;
}

}  // namespace app
