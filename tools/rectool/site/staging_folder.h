#pragma once
// A folder's next version, built beside it (same parent, so renames stay on
// one file system) and put in its place only when complete and on disk;
// removed when it never is. The files in it are written whole
// (whole_file_writer.h) and flushed with it, at once.
#include <string>

namespace rectool {

class StagingFolder {
public:
    // Throws FileError when the parent cannot take it.
    explicit StagingFolder(const std::string& target);
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    const std::string& path() const { return path_; }
    // A message about a file in it, naming the file where it was to be.
    std::string shown(std::string message) const;
    // Flushes it to disk, puts it in place of the target (two renames, with
    // Ctrl+C, SIGTERM and SIGHUP held back between them), then removes the
    // old one.
    void commit();

private:
    std::string asked_, target_, path_;
    bool committed_ = false;
};

// Hard links (else copies) every file under `from` to the same place under `to`.
void linkTree(const std::string& from, const std::string& to);

}  // namespace rectool
