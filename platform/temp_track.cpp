// The temporary track's folder. Every name is opened relative to a folder
// descriptor that has been checked to be private, and never through a link, so
// that nothing another user plants in the shared temporary folder is followed.
#include "platform/temp_track.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace recplatform {
namespace {

constexpr const char* kTrackName = "rcau.wav";
constexpr const char* kLockName = "lock";
// Players running at once beyond this many get fresh folders instead.
constexpr int kSlots = 16;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string tempBase() {
    const char* env = std::getenv("TMPDIR");
    struct stat st;
    if (env != nullptr && env[0] == '/' && ::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) return env;
    return "/tmp";
}

std::string userPrefix() {
    return "recplay-" + std::to_string(::getuid());
}

// A folder only this user can enter: a folder (not a link, since it was opened
// with O_NOFOLLOW), the user's own, no permissions for group or others.
bool isPrivateFolder(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Opens the folder `name` under `dirFd`, made with mode 0700 when missing; -1
// when what is there is not a private folder.
int openPrivateFolder(int dirFd, const char* name) {
    if (::mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST) return -1;
    Fd fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return -1;
    if (!isPrivateFolder(fd.get())) {
        errno = EPERM;
        return -1;
    }
    return fd.release();
}

// Leaves the track's name free or naming a regular file with no other names,
// which truncating cannot harm. Whatever else is there (a link, a folder, a
// pipe, a second name of some other file) is removed; false when that fails.
bool clearTrackName(int folderFd) {
    struct stat st;
    if (::fstatat(folderFd, kTrackName, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) return true;
    return ::unlinkat(folderFd, kTrackName, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

struct Place {
    std::string folder;
    int folderFd = -1;
    int lockFd = -1;
};

// The lowest free slot of the per-user folder under `base`.
std::optional<Place> takeSlot(const std::string& base) {
    const std::string userFolder = base + "/" + userPrefix();
    Fd user(openPrivateFolder(AT_FDCWD, userFolder.c_str()));
    if (!user) return std::nullopt;
    for (int n = 0; n < kSlots; ++n) {
        const std::string name = std::to_string(n);
        Fd slot(openPrivateFolder(user.get(), name.c_str()));
        if (!slot) continue;
        Fd lock(::openat(slot.get(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;  // another player's
        if (!clearTrackName(slot.get())) continue;
        return Place{userFolder + "/" + name, slot.release(), lock.release()};
    }
    return std::nullopt;
}

// A new folder of this player alone: mkdtemp makes it with mode 0700 under a
// name nobody else has.
std::optional<Place> makeFreshFolder(const std::string& base) {
    std::string pattern = base + "/" + userPrefix() + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    Fd folder(::open(name.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder || !isPrivateFolder(folder.get())) {
        ::rmdir(name.data());
        return std::nullopt;
    }
    return Place{name.data(), folder.release(), -1};
}

// The fresh folders alive, as plain bytes a signal handler may read: the
// track's path and the folder's, each NUL-terminated. A slot is taken by a
// compare-and-swap, written, then marked ready.
struct FreshFolder {
    std::atomic<int> state{0};  // 0 free, 1 being written or cleared, 2 ready
    char track[PATH_MAX] = {};
    char folder[PATH_MAX] = {};
};
FreshFolder freshFolders[4];

void rememberFreshFolder(const std::filesystem::path& track) {
    const std::string t = track.string(), f = track.parent_path().string();
    if (t.size() >= PATH_MAX) return;
    for (FreshFolder& slot : freshFolders) {
        int expected = 0;
        if (!slot.state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(slot.track, t.c_str(), t.size() + 1);
        std::memcpy(slot.folder, f.c_str(), f.size() + 1);
        slot.state = 2;
        return;
    }
}

}  // namespace

void TempTrack::removeFreshFoldersNow() noexcept {
    for (FreshFolder& slot : freshFolders) {
        if (slot.state.load() != 2) continue;
        ::unlink(slot.track);
        ::rmdir(slot.folder);
    }
}

void TempTrack::forgetForSignals() noexcept {
    if (lockFd_ >= 0 || path_.empty()) return;
    for (FreshFolder& slot : freshFolders) {
        int ready = 2;
        if (slot.state.load() != 2 || path_.string() != slot.track) continue;
        if (!slot.state.compare_exchange_strong(ready, 1)) continue;
        slot.track[0] = slot.folder[0] = '\0';
        slot.state = 0;
    }
}

std::optional<TempTrack> TempTrack::acquire() {
    const std::string base = tempBase();
    std::optional<Place> place = takeSlot(base);
    if (!place) place = makeFreshFolder(base);
    if (!place && base != "/tmp") place = makeFreshFolder("/tmp");
    if (!place) return std::nullopt;
    TempTrack track;
    track.path_ = std::filesystem::path(place->folder) / kTrackName;
    track.folderFd_ = place->folderFd;
    track.lockFd_ = place->lockFd;
    if (track.lockFd_ < 0) rememberFreshFolder(track.path_);
    return track;
}

TempTrack::TempTrack(TempTrack&& other) noexcept
    : path_(std::move(other.path_)),
      folderFd_(std::exchange(other.folderFd_, -1)),
      lockFd_(std::exchange(other.lockFd_, -1)) {}

TempTrack& TempTrack::operator=(TempTrack&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        folderFd_ = std::exchange(other.folderFd_, -1);
        lockFd_ = std::exchange(other.lockFd_, -1);
    }
    return *this;
}

TempTrack::~TempTrack() {
    release();
}

void TempTrack::release() noexcept {
    if (folderFd_ >= 0 && lockFd_ < 0) {
        forgetForSignals();
        // A fresh folder: nobody takes it again, so it goes now.
        ::unlinkat(folderFd_, kTrackName, 0);
        ::rmdir(path_.parent_path().c_str());
    }
    if (lockFd_ >= 0) ::close(lockFd_);  // frees the slot
    if (folderFd_ >= 0) ::close(folderFd_);
    folderFd_ = lockFd_ = -1;
}

int TempTrack::openForWriting() const {
    if (folderFd_ < 0) {
        errno = EBADF;
        return -1;
    }
    // O_NONBLOCK: a pipe under the track's name fails (ENXIO) instead of
    // blocking the player; it is cleared again for the caller.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    // Cleared before opening too: O_TRUNC must never reach a file that has a
    // name elsewhere. The folder is private, so only the user could race this.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!clearTrackName(folderFd_)) return -1;
        Fd fd(::openat(folderFd_, kTrackName, kFlags, 0600));
        if (!fd) {
            if (errno == ELOOP || errno == ENXIO || errno == EISDIR) continue;
            return -1;
        }
        struct stat st;
        if (::fstat(fd.get(), &st) != 0) return -1;
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
        return fd.release();
    }
    errno = EEXIST;
    return -1;
}

}  // namespace recplatform
