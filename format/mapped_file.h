#pragma once
// A player file mapped read-only into memory. Every reader of the library works
// on the span it gives, so a bounds check against the span is a check against
// the file.
#include <cstdint>
#include <string>

#include "format/byte_reader.h"
#include "format/format_error.h"

namespace rec {

class MappedFile {
public:
    static Result<MappedFile> open(const std::string& path);

    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    Bytes bytes() const { return {data_, size_}; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Maps the pages under `span` (of a mapped file, or any memory) at once, before
// they are read through: one system call instead of a fault every few pages.
// A hint: nothing happens where the system has no such request.
void mapPagesAhead(Bytes span);

}  // namespace rec
