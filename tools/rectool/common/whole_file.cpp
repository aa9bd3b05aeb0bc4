/*
 * Copies a file's bytes untranslated into a vector through stream iterators, without asking for
 * its size first; an empty file gives an empty vector.
 */
#include "tools/rectool/common/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/rectool/common/errors.h"

namespace rectool {

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("cannot open " + path + ": " + std::strerror(errno));
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace rectool
