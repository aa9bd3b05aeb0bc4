/*
 * Stores unpacked audio bytes in a vector, a C stream or a file descriptor, and reports failure by
 * returning false.
 */
#include "format/audio_sink.h"

#include <cerrno>
#include <new>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rec {

// An insert that runs out of memory leaves the earlier bytes as they were.
bool MemoryAudioSink::write(Bytes data) {
    try {
        data_.insert(data_.end(), data.begin(), data.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool FileAudioSink::write(Bytes data) {
    if (file_) return std::fwrite(data.data(), 1, data.size(), file_) == data.size();
    if (fd_ < 0) return false;
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {  // a descriptor may take fewer bytes than offered
#ifdef _WIN32
        // _write returns an int, so one call is held to 0x40000000 bytes.
        auto n = ::_write(fd_, p, static_cast<unsigned>(left < 0x40000000u ? left : 0x40000000u));
#else
        auto n = ::write(fd_, p, left);
#endif
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying it could loop forever.
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace rec
