// export, thumbs, site and text: rectool becomes rectool-media, found beside it in
// the build tree or in libexec once installed, with the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/rectool/common/args.h"
#include "tools/rectool/common/program_folder.h"
#include "tools/rectool/light/light_commands.h"

namespace rectool {

int runInMediaProgram(const char* command, const Argv& arguments) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = programFolder();
    for (const fs::path& candidate : {folder / "rectool-media", folder / "../libexec/recplay/rectool-media"}) {
        if (!fs::exists(candidate, ec)) continue;
        const std::string program = candidate.lexically_normal().string();
        std::vector<char*> args{const_cast<char*>(program.c_str()), const_cast<char*>(command)};
        for (const std::string& a : arguments) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(program.c_str(), args.data());
        throw FileError("cannot run " + program + ": " + std::strerror(errno));
    }
    throw FileError("rectool-media, which does export, thumbs, site and text, is not installed beside rectool");
}

}  // namespace rectool
