#include "tools/rectool/common/whole_file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>

#include "tools/rectool/common/errors.h"

namespace rectool {

namespace {

[[noreturn]] void cannotWrite(const std::string& out, int err) {
    throw FileError("cannot write " + out + ": " + std::strerror(err));
}

// Ctrl+C, SIGTERM and SIGHUP held back on this thread while a file is created
// and put on the list the handler removes.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, s);
        ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

// Creates a new empty file named `base` + `tag` + six random characters, mode
// 0666 less the umask (mkstemp's is 0600), and puts it on the signal handler's
// list. Throws FileError naming `shown`.
int createBeside(const std::string& base, const char* tag, const std::string& shown, std::string& path,
                 std::optional<RemovedOnSignal>& onSignal) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    const SignalsHeld held;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = base + tag;
        for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) cannotWrite(shown, errno);
        try {
            onSignal.emplace(path);
        } catch (...) {
            ::close(fd);
            ::unlink(path.c_str());
            throw;
        }
        return fd;
    }
    cannotWrite(shown, EEXIST);
}

// What a rename onto `out` replaces: the file a symbolic link names, else `out`.
std::string renameTarget(const std::string& out) {
    struct stat st {};
    if (::lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return out;
    char* real = ::realpath(out.c_str(), nullptr);
    if (!real) return out;  // a dangling link: replaced by the file
    std::string target = real;
    std::free(real);
    return target;
}

}  // namespace

WholeFileWriter::WholeFileWriter(const std::string& out, Flush flush)
    : out_(out), target_(renameTarget(out)), flush_(flush) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        inPlace_ = true;
        path_ = target_;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) fail(errno);
        return;
    }
    fd_ = createBeside(target_, ".part", out_, path_, onSignal_);
}

WholeFileWriter::~WholeFileWriter() {
    discard();
}

void WholeFileWriter::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !inPlace_) ::unlink(path_.c_str());
    onSignal_.reset();
}

void WholeFileWriter::fail(int err) const {
    cannotWrite(out_, err);
}

void WholeFileWriter::write(std::string_view bytes) {
    if (fd_ < 0) throw std::logic_error("the file is committed or has failed");
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {  // a descriptor may take fewer bytes than offered
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void WholeFileWriter::commit() {
    if (fd_ < 0) throw std::logic_error("the file is committed or has failed");
    if (!inPlace_) {
        if (mode_ && ::fchmod(fd_, *mode_) != 0) fail(errno);
        // Else a crash soon after could show OUT empty: the rename reaches the
        // disk before the data does.
        if (flush_ == Flush::Now && ::fsync(fd_) != 0) fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);  // where NFS reports what did not fit
    if (!inPlace_ && std::rename(path_.c_str(), target_.c_str()) != 0) fail(errno);
    committed_ = true;
    onSignal_.reset();
}

void writeWholeFile(const std::string& out, std::string_view bytes, WholeFileWriter::Flush flush) {
    WholeFileWriter file(out, flush);
    file.write(bytes);
    file.commit();
}

int openScratchFileBeside(const std::string& out) {
    const std::filesystem::path parent = std::filesystem::path(renameTarget(out)).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR) cannotWrite(out, errno);
    // A file system without unnamed files: a name, removed at once.
    std::string path;
    std::optional<RemovedOnSignal> onSignal;
    const int named = createBeside(renameTarget(out), ".scratch", out, path, onSignal);
    ::unlink(path.c_str());
    return named;
}

}  // namespace rectool
