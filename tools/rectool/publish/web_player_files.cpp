/*
 * Finds a file of the browser player by trying the installed folders, relative to the program's
 * own, before the build folder; the first that has it wins.
 */
#include "tools/rectool/publish/web_player_files.h"

#include <filesystem>

#include "tools/rectool/common/args.h"
#include "tools/rectool/common/program_folder.h"

namespace rectool {

std::string webPlayerFile(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = programFolder();
    // rectool-media installed runs from PREFIX/libexec/recplay, rectool from PREFIX/bin.
    for (const fs::path& folder :
         {self / "../../share/recplay", self / "../share/recplay", fs::path(RECPLAY_WEB_BUILD_DIR)}) {
        const fs::path file = folder / name;
        // With ec given, a folder that is missing or cannot be read counts as not having the file,
        // rather than throwing.
        if (fs::is_regular_file(file, ec)) return file.lexically_normal().string();
    }
    throw FileError("the browser player's " + name + " is not here: build it with scripts/web");
}

}  // namespace rectool
