#pragma once
// Appends little-endian fields to a byte vector; the writer's counterpart of ByteReader.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace rec {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void i32(std::int32_t v) {
        std::uint8_t b[4];
        std::uint32_t u = static_cast<std::uint32_t>(v);
        std::memcpy(b, &u, 4);
        out_.insert(out_.end(), b, b + 4);
    }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // A fixed-width text field: the text, cut to maxLen bytes (width - 1 unless
    // the field may be filled without a NUL), then NULs.
    void text(std::string_view s, std::size_t width, std::size_t maxLen = 0) {
        std::size_t n = std::min(s.size(), maxLen ? maxLen : width - 1);
        out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        out_.insert(out_.end(), width - n, 0);
    }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
    std::size_t size() const { return out_.size(); }
    // Overwrites the int32 at `at` (for lengths known only later).
    void patchI32(std::size_t at, std::int32_t v) {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        std::memcpy(out_.data() + at, &u, 4);
    }

private:
    std::vector<std::uint8_t>& out_;
};

}  // namespace rec
