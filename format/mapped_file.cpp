/*
 * Maps a regular file read-only and ties the mapping to one owning object. open() checks the file,
 * maps it and closes the descriptor, which the mapping outlives. Moving hands the pointer over and
 * clears the source, so that each mapping is unmapped once. Spans taken from the object are valid
 * only while the mapping exists.
 */
#include "format/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace rec {

Result<MappedFile> MappedFile::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Error::unreadable("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error::unreadable(path + " is not a regular file");
    }
    // Offsets in player files are signed 32-bit: nothing past 2 GiB can be addressed.
    if (st.st_size > 0x7FFFFFFF) {
        ::close(fd);
        return Error::unreadable(path + " is larger than 2 GiB, which no player file can be");
    }
    MappedFile f;
    f.size_ = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file succeeds with a null pointer and size 0.
    if (f.size_ > 0) {
        void* p = ::mmap(nullptr, f.size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            // close() may overwrite errno, so it is saved for the message first.
            int err = errno;
            ::close(fd);
            return Error::unreadable("cannot read " + path + ": " + std::strerror(err));
        }
        f.data_ = static_cast<const std::uint8_t*>(p);
    }
    ::close(fd);
    return f;
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        this->~MappedFile();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void mapPagesAhead(Bytes span) {
#if defined(MADV_POPULATE_READ)
    if (span.empty()) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise wants a page-aligned start: with 4096-byte pages 0x12345 goes down to 0x12000, while
    // the end may stay unaligned.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(span.data()) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(span.data() + span.size());
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);  // a failure only loses the hint
#else
    (void)span;
#endif
}

MappedFile::~MappedFile() {
    // Null after a move or for an empty file, when there is nothing to unmap.
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace rec
