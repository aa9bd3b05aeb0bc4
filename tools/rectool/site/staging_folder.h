#pragma once
// A folder's next version, built beside it (same parent, so renames stay on
// one file system) and put in its place only when complete; removed when it
// never is.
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
    // Puts the new version in place of the target (two renames, with Ctrl+C
    // and SIGTERM held back between them), then removes the old one.
    void commit();

private:
    std::string target_, path_;
    bool committed_ = false;
};

// Hard links (else copies) every file under `from` to the same place under `to`.
void linkTree(const std::string& from, const std::string& to);

}  // namespace rectool
