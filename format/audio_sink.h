#pragma once
// Where the unpacked WAV bytes of a section's audio track go.
//
// The player writes them into a temporary file that it opens itself; tests and
// tools keep them in memory. A sink never opens, names or closes files.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "format/byte_reader.h"

namespace rec {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Appends the bytes; false when they could not all be stored.
    virtual bool write(Bytes data) = 0;
};

class MemoryAudioSink : public AudioSink {
public:
    bool write(Bytes data) override;
    const std::vector<std::uint8_t>& bytes() const { return data_; }
    std::vector<std::uint8_t> take() { return std::move(data_); }

private:
    std::vector<std::uint8_t> data_;
};

// Writes to a file the caller has opened for writing and will close. Either a
// file descriptor or a C stream; for a stream, the caller flushes it.
class FileAudioSink : public AudioSink {
public:
    explicit FileAudioSink(int fd) : fd_(fd) {}
    explicit FileAudioSink(std::FILE* file) : file_(file) {}
    bool write(Bytes data) override;

private:
    int fd_ = -1;
    std::FILE* file_ = nullptr;
};

}  // namespace rec
