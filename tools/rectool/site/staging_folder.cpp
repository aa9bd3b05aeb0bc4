/*
 * Builds a folder's replacement under a unique hidden name beside the target and swaps it in by
 * renames. The constructor creates that folder, the caller fills it through path(), and commit()
 * moves the old version aside before the new one takes its name. Until a commit succeeds, the
 * destructor removes what was built. linkTree uses none of this state.
 */
#include "tools/rectool/site/staging_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tools/rectool/common/args.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

std::string siblingName(const std::string& target, const char* tag) {
    const fs::path t = fs::absolute(target).lexically_normal();
    // A trailing slash leaves no filename after normalizing, so /a/site/ is taken apart one level
    // higher: parent /a, name site.
    const fs::path parent = t.has_filename() ? t.parent_path() : t.parent_path().parent_path();
    const std::string name = t.has_filename() ? t.filename().string() : t.parent_path().filename().string();
    return (parent / ("." + name + tag + "XXXXXX")).string();
}

std::string uniqueFolder(const std::string& target, const char* tag) {
    std::string pattern = siblingName(target, tag);
    if (!::mkdtemp(pattern.data())) throw FileError("cannot write beside " + target + ": " + std::strerror(errno));
    return pattern;
}

// One syncfs for the whole folder: an fsync a file would cost a second run of
// a large site seconds.
void flushFileSystemOf(const std::string& folder, const std::string& shown) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::syncfs(fd) == 0;
    // Kept before close, which may overwrite errno.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!flushed) throw FileError("cannot write " + shown + ": " + std::strerror(err));
}

}  // namespace

StagingFolder::StagingFolder(const std::string& target)
    : asked_(target),
      target_(fs::absolute(target).lexically_normal().string()),
      path_(uniqueFolder(target, ".building-")) {
    while (target_.size() > 1 && target_.back() == '/') target_.pop_back();
    while (asked_.size() > 1 && asked_.back() == '/') asked_.pop_back();
}

std::string StagingFolder::shown(std::string message) const {
    // The search resumes after the inserted name, so replaced text is not scanned again.
    for (std::size_t at = message.find(path_); at != std::string::npos; at = message.find(path_, at + asked_.size()))
        message.replace(at, path_.size(), asked_);
    return message;
}

StagingFolder::~StagingFolder() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!committed_) fs::remove_all(path_, ec);
}

void StagingFolder::commit() {
    // Comes before any rename, so a failed flush leaves the target untouched.
    flushFileSystemOf(path_, asked_);
    std::error_code ec;
    std::string old;
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    if (fs::exists(target_, ec)) {
        old = uniqueFolder(target_, ".old-");
        // Only the unique name was wanted; the empty folder makes way for the rename.
        fs::remove(old, ec);
        fs::rename(target_, old, ec);
        if (ec) {
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            throw FileError("cannot replace " + target_ + ": " + ec.message());
        }
    }
    fs::rename(path_, target_, ec);
    // This rename leaves ec alone, so the message below still gives the reason of the one that
    // failed.
    if (ec && !old.empty()) fs::rename(old, target_);  // the old one back
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (ec) throw FileError("cannot write " + target_ + ": " + ec.message());
    committed_ = true;
    if (!old.empty()) fs::remove_all(old, ec);
}

void linkTree(const std::string& from, const std::string& to) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        const fs::path there = fs::path(to) / fs::relative(e.path(), from);
        if (e.is_directory()) {
            fs::create_directories(there);
        } else if (e.is_regular_file()) {
            fs::create_directories(there.parent_path());
            // A linked file shares its data with the source, so writing to it in place changes
            // both trees; where linking fails, as across file systems, the file is copied.
            fs::create_hard_link(e.path(), there, ec);
            if (ec) fs::copy_file(e.path(), there, fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace rectool
