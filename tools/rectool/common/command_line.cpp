/*
 * Finds the command named by the first word in the caller's table, runs it with the remaining
 * words and turns what it throws into an exit status. A help option anywhere after a known command
 * is answered here, before the command runs, with that command's lines cut out of kUsage. The
 * layout of kUsage is therefore also data: commandUsage tells entries from continuation lines by
 * their leading spaces, so a changed indent changes what it returns.
 */
#include "tools/rectool/common/command_line.h"

#include <cstdio>
#include <exception>

#include "tools/rectool/common/args.h"

namespace rectool {

const char* const kUsage =
    "usage: rectool COMMAND ...\n"
    "  info FILE [--json]                                   sections, pictures, codings, settings\n"
    "  frame FILE [--section S] --frame N -o OUT.png [--cursor]   the picture after frame N\n"
    "  frames FILE [--section S] [--range A:B] -o DIR [--null]    every frame of a range as PNG files\n"
    "                                                       (a run that fails or is stopped leaves the\n"
    "                                                       frames before it, each whole)\n"
    "  audio FILE [--section S] -o OUT.wav                  the section's audio track\n"
    "  pack DESCRIPTION.json -o OUT                         write a player file from a description\n"
    "  bundle FILE [--section S] -o OUT [--player PATH]     a self-playing program: the player and FILE's recording\n"
    "  export FILE -o OUT.mp4|.webm|.mkv|.gif [--section S] [--range A:B] [--fps N] [--lossless]\n"
    "         [--crf Q] [--preset P] [--no-cursor] [--no-marks] [--no-caption] [--time]\n"
    "         [--speed R] [--idle-limit S]\n"
    "                                                       the recording as a video, as the player shows it\n"
    "  export FILE -o LESSON.html [--section S] [--range A:B] [--speed R] [--idle-limit S]\n"
    "         [--no-text] [--lang L]\n"
    "                                                       one web page that plays the recording\n"
    "                                                       and finds the text on its screen\n"
    "  thumbs FILE -o SHEET.png [--section S] [--columns N] [--width W] [--every N]\n"
    "                                                       a contact sheet: key frames and click marks,\n"
    "                                                       or a picture every N seconds\n"
    "  thumbnail FILE OUT.png [--size N]                    the representative picture, N pixels at most a side\n"
    "  site DIR... -o SITE [--jobs N] [--export mp4] [--no-text] [--lang L] [--shard K/N]\n"
    "                                                       a static web site of every recording under the folders,\n"
    "                                                       searchable by the text on their screens\n"
    "  site --merge SITE1 SITE2... -o SITE [--jobs N]       one site of several\n"
    "  text FILE [--section S] [--json] [--lang L] [--jobs N] [-o OUT]\n"
    "                                                       the text on screen, each with when it showed\n"
    "                                                       and where (L: Tesseract's, default eng+chi_sim)\n"
    "  COMMAND --help                                       that command's usage\n"
    "Sections and frames are numbered from 0. Exit status: 0 done, 1 usage error (a\n"
    "section the file does not have among them), 2 a file that holds no recording or\n"
    "cannot be read as one, an output that cannot be written, or Ctrl+C. Every output\n"
    "appears whole or not at all: written beside it, flushed, then renamed onto its name.\n";

namespace {

// The usage's lines for one command (its entries and their continuation
// lines), or empty for a command the usage does not list.
std::string commandUsage(const std::string& command) {
    // The space after the name makes the match a whole word: "  frame " does not match the "
    // frames FILE" line.
    const std::string text = kUsage, head = "  " + command + " ";
    std::string lines;
    bool inside = false;
    // Starts after the first newline, which skips the general usage line that runCommandLine
    // prints itself.
    for (std::size_t at = text.find('\n') + 1; at < text.size();) {
        // The last line of kUsage has to end in a newline like the others: without it, end would
        // be npos, end + 1 would wrap to 0 and the scan would start over.
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at + 1);
        // Lines with three or more leading spaces keep the state of the entry above them. For
        // site, both entries that start with "  site " switch it on, "  text FILE" switches it
        // off, and the closing paragraph, which has no indent, leaves it off.
        if (line.rfind("   ", 0) != 0) inside = line.rfind(head, 0) == 0;  // an entry starts at two spaces
        if (inside) lines += line;
        at = end + 1;
    }
    return lines;
}

bool asksForHelp(const Argv& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace

int runCommandLine(int argc, char** argv, const std::map<std::string, Command>& commands) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    const std::string command = argv[1];
    const Argv rest(argv + 2, argv + argc);
    // Settled before the try because the UsageError handler reads it too: a bad option of info
    // points to 'rectool info --help', an unknown command to 'rectool --help'.
    const bool known = commands.count(command) != 0;
    try {
        // Comes before the command's own parsing, so --help wins even where the command would take
        // it as an option's value, as in export FILE -o --help.
        if (known && asksForHelp(rest)) {
            std::printf("usage: rectool COMMAND ...\n%s", commandUsage(command).c_str());
            return 0;
        }
        // at() finds its entry, since known came from the same const table.
        if (known) return commands.at(command)(rest);
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (command == "--version") {
            std::printf("rectool %s\n", RECPLAY_VERSION);
            return 0;
        }
        throw UsageError("unknown command " + command);
    } catch (const UsageError& e) {
        // One line naming what is wrong, and where the whole usage is.
        std::fprintf(stderr, "rectool: %s\nsee 'rectool %s--help'\n", e.what(), known ? (command + " ").c_str() : "");
        return 1;
    } catch (const std::exception& e) {
        // FileError and Interrupted end here as well, since both derive from std::runtime_error
        // and only UsageError has a handler of its own.
        std::fprintf(stderr, "rectool: %s\n", e.what());
        return 2;
    }
}

}  // namespace rectool
