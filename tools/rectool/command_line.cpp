/*
 * Holds the usage text and turns an argument vector into one call of a command from the table the
 * caller passes in. The first word picks the command, and the words after it go to that command
 * unparsed. A command reports failure by throwing, and runCommandLine turns what it throws into a
 * message on stderr and an exit status; a normal return value is passed through as the status.
 */
#include "command_line.h"

#include <cstdio>
#include <exception>

#include "args.h"

namespace rectool {

const char* const kUsage =
    "usage: rectool COMMAND ...\n"
    "  info FILE [--json]                                   sections, pictures, codings, settings\n"
    "  frame FILE [--section S] --frame N -o OUT.png [--cursor]   the picture after frame N\n"
    "  frames FILE [--section S] [--range A:B] -o DIR [--null]    every frame of a range as PNG files\n"
    "  audio FILE [--section S] -o OUT.wav                  the section's audio track\n"
    "  pack DESCRIPTION.json -o OUT                         write a player file from a description\n"
    "  bundle FILE [--section S] -o OUT [--player PATH]     a self-playing program: the player and FILE's recording\n"
    "  export FILE -o OUT.mp4|.webm|.mkv|.gif [--section S] [--range A:B] [--fps N] [--lossless]\n"
    "         [--crf Q] [--preset P] [--no-cursor] [--no-marks] [--no-caption] [--time]\n"
    "         [--speed R] [--idle-limit S]\n"
    "                                                       the recording as a video, as the player shows it\n"
    "  export FILE -o LESSON.html [--section S] [--range A:B] [--speed R] [--idle-limit S]\n"
    "                                                       one web page that plays the recording\n"
    "  thumbs FILE -o SHEET.png [--section S] [--columns N] [--width W] [--every N]\n"
    "                                                       a contact sheet: key frames and click marks,\n"
    "                                                       or a picture every N seconds\n"
    "  thumbnail FILE OUT.png [--size N]                    the representative picture, N pixels at most a side\n"
    "  site DIR... -o SITE [--jobs N] [--export mp4]        a static web site of every recording under the folders\n"
    "  site --merge SITE1 SITE2... -o SITE                  one site of several\n"
    "Sections and frames are numbered from 0. Exit status: 0 done, 1 usage error,\n"
    "2 a file that cannot be read as a recording (or an output that cannot be written).\n";

int runCommandLine(int argc, char** argv, const std::map<std::string, Command>& commands) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    const std::string command = argv[1];
    // argc is at least 2 here, so argv + 2 is never past argv + argc; for a bare command the two
    // are equal and rest is empty.
    const Argv rest(argv + 2, argv + argc);
    try {
        // The table is searched before the built-in words, so an entry named help or --version
        // would take their place.
        if (const auto it = commands.find(command); it != commands.end()) return it->second(rest);
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (command == "--version") {
            std::printf("rectool %s\n", RECPLAY_VERSION);
            return 0;
        }
        // Thrown inside the try so that an unknown command ends in the handler just below, like a
        // usage error from a command.
        throw UsageError("unknown command " + command);
    } catch (const UsageError& e) {
        // UsageError derives from std::runtime_error, so its handler has to stand before the
        // std::exception one, which would otherwise catch it and return 2.
        std::fprintf(stderr, "rectool: %s\n%s", e.what(), kUsage);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rectool: %s\n", e.what());
        return 2;
    }
}

}  // namespace rectool
