#pragma once
// Files beside the output: the output is written under a temporary name in its
// own folder (so the rename onto it can't cross file systems) and only appears
// complete; a failed or abandoned command leaves nothing behind.
#include <string>

namespace rectool {

// Creates a new empty file named `base` + `tag` + six random characters, open
// for reading and writing (mode 0666 less the umask). Returns its descriptor
// and sets `path`; throws FileError naming `shownName` on failure.
int createUniqueFile(const std::string& base, const char* tag, const std::string& shownName, std::string& path);

class PendingFile {
public:
    explicit PendingFile(const std::string& out);  // throws FileError
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Removes the temporary file unless commit() put it in place.
    ~PendingFile();

    const std::string& path() const { return path_; }
    const std::string& out() const { return out_; }
    // Renames the temporary file onto the output; throws FileError.
    void commit();

private:
    std::string out_;
    std::string path_;
    bool committed_ = false;
};

}  // namespace rectool
