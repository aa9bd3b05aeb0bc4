/*
 * Creates a randomly named file next to the output and later renames it onto the output's name.
 * PendingFile closes the descriptor at once and keeps just the path, so the content is written
 * through path(). commit() has to follow the last write; without it the destructor deletes the
 * file.
 */
#include "tools/rectool/common/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "tools/rectool/common/errors.h"

namespace rectool {

namespace {

std::string systemError(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

}  // namespace

int createUniqueFile(const std::string& base, const char* tag, const std::string& shownName, std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // Both bounds are inclusive and sizeof counts the final NUL: 63 - 2 = 61, the index of the
    // last of the 62 characters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    // mkstemp would do, but creates the file 0600; this keeps the usual permissions.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = base + tag;
        for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
        // O_EXCL makes open fail on a name that is taken instead of reusing that file; EEXIST is
        // then the one error that another random name can cure.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) throw FileError(systemError("cannot write " + shownName, errno));
    }
    throw FileError(systemError("cannot write " + shownName, EEXIST));
}

PendingFile::PendingFile(const std::string& out) : out_(out) {
    ::close(createUniqueFile(out, ".part", out, path_));
}

PendingFile::~PendingFile() {
    if (!committed_) ::unlink(path_.c_str());
}

void PendingFile::commit() {
    // A failed rename leaves committed_ false, so the destructor still removes the temporary file.
    if (std::rename(path_.c_str(), out_.c_str()) != 0) throw FileError(systemError("cannot write " + out_, errno));
    committed_ = true;
}

}  // namespace rectool
