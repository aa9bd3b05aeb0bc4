// rectool bundle: a self-playing program, the player followed by a recording.
#include <filesystem>

#include "format/writer/relocate.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/play_request.h"
#include "tools/rectool/common/program_folder.h"
#include "tools/rectool/common/whole_file.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/light/light_commands.h"

namespace rectool {
namespace {

// The player program: --player, else recplay beside rectool in the build tree
// or in the same folder once installed.
std::string playerPath(const Args& args) {
    if (auto p = args.value("--player")) return *p;
    std::error_code ec;
    const std::filesystem::path folder = programFolder();
    for (const char* candidate : {"../../app/recplay", "recplay"}) {
        std::filesystem::path p = folder / candidate;
        if (std::filesystem::exists(p, ec)) return p.lexically_normal().string();
    }
    throw UsageError("no player program found beside rectool; name one with --player PATH");
}

}  // namespace

int runBundle(const Argv& argv) {
    Args args(argv, {"--section", "-o", "--player"}, {});
    const PlayRequest q = readPlayRequest(args);
    OpenRecording r = openRecording(q.file);
    const std::string out = args.required("-o");
    const std::vector<rec::Section> sections = chosenSections(r, q, WithoutSection::Every);
    // One section chosen is a single-section player.
    const bool multi = r.layout().multiSection && !q.section;
    const std::vector<std::uint8_t> program = readWholeFile(playerPath(args));
    std::vector<std::uint8_t> bytes;
    try {
        bytes = rec::bundleSections(program, r.bytes(), sections, multi);
    } catch (const rec::FormatError& e) {
        throw FileError(e.what());
    }
    WholeFileWriter file(out);
    file.setMode(0755);  // a program to start
    file.write(bytes);
    file.commit();
    return 0;
}

}  // namespace rectool
