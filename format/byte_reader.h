#pragma once
// Bounded little-endian reading of untrusted bytes.
//
// A ByteReader walks a span that stands for one enclosing element (a section, the
// frame data, a payload). Every read is checked against the span's end; a read
// that does not fit throws FormatError naming the field and its file offset.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "format/format_error.h"

namespace rec {

using Bytes = std::span<const std::uint8_t>;

inline std::int32_t loadI32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);  // the format is little-endian, and so are our targets
    return static_cast<std::int32_t>(v);
}
inline std::uint16_t loadU16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline std::uint32_t loadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(loadI32(p));
}

// Little-endian stores of the low 16 or all 32 bits of v, for writers that fill
// headers in place.
inline void putU16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
    putU16(p, v);
    putU16(p + 2, v >> 16);
}

class ByteReader {
public:
    // `base` is the file offset of data[0], used only in messages.
    ByteReader(Bytes data, std::int64_t base = 0, std::string context = {})
        : data_(data), base_(base), context_(std::move(context)) {}

    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    std::int64_t fileOffset() const { return base_ + static_cast<std::int64_t>(pos_); }

    void seek(std::size_t pos, const char* what) {
        if (pos > data_.size()) fail(what, pos, 0);
        pos_ = pos;
    }

    std::int32_t i32(const char* what) {
        need(4, what);
        std::int32_t v = loadI32(data_.data() + pos_);
        pos_ += 4;
        return v;
    }
    std::uint8_t u8(const char* what) {
        need(1, what);
        return data_[pos_++];
    }

    // The next n bytes (n taken from the file, so checked as signed).
    Bytes bytes(std::int64_t n, const char* what) {
        if (n < 0) throw FormatError(prefix() + what + " has a negative size (" + std::to_string(n) + ")");
        need(static_cast<std::uint64_t>(n), what);
        Bytes out = data_.subspan(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return out;
    }
    void skip(std::int64_t n, const char* what) { (void)bytes(n, what); }

    [[noreturn]] void fail(const char* what, std::uint64_t pos, std::uint64_t n) const {
        throw FormatError(prefix() + what + " of " + std::to_string(n) + " bytes at offset " +
                          std::to_string(base_ + static_cast<std::int64_t>(pos)) + " does not fit " +
                          (context_.empty() ? std::string("the data") : context_));
    }
    std::string prefix() const { return context_.empty() ? std::string() : context_ + ": "; }

private:
    void need(std::uint64_t n, const char* what) const {
        if (n > data_.size() - pos_) fail(what, pos_, n);
    }

    Bytes data_;
    std::size_t pos_ = 0;
    std::int64_t base_;
    std::string context_;
};

}  // namespace rec
