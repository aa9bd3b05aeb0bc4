/*
 * Resolves Linux's /proc/self/exe link to the running executable and returns the folder holding
 * it, so neither argv[0] nor the working folder plays a part.
 */
#include "tools/rectool/common/program_folder.h"

#include "tools/rectool/common/args.h"

namespace rectool {

std::filesystem::path programFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.is_absolute())
        throw FileError("cannot tell where rectool runs from (/proc/self/exe): " +
                        (ec ? ec.message() : std::string("not an absolute path")));
    return self.parent_path();
}

}  // namespace rectool
