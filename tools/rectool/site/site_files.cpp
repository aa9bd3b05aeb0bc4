/*
 * Reads a whole file of a site into memory, and puts files into a folder being built, by writing
 * or by linking. Reading and linking report failure in their result, while writing throws.
 */
#include "tools/rectool/site/site_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tools/rectool/common/whole_file_writer.h"

namespace rectool {

std::optional<std::string> readSiteFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The size is taken once, then read in a loop, since one read may return less than asked.
        text.emplace(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        while (done < text->size()) {
            const ssize_t n = ::read(fd, text->data() + done, text->size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done != text->size()) text.reset();  // shorter than it was, or failing
    }
    ::close(fd);
    return text;
}

void writeSiteFile(const std::string& path, std::string_view text) {
    writeWholeFile(path, text, WholeFileWriter::Flush::WithItsFolder);
}

bool linkSiteFile(const std::string& from, const std::string& to) {
    // A link fails between file systems or when `to` exists; the copy then serves, replacing what
    // is there. Its errors go to `ec` and come back as false.
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    std::error_code ec;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace rectool
