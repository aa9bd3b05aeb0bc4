#pragma once
// Errors of the recording library.
//
// Readers of untrusted bytes throw FormatError deep inside; the library's entry
// points catch it and hand a Result to the caller, which turns it into a message
// box (the player) or one line on standard error (rectool).
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace rec {

// A recording that breaks the file layout: a length, offset, count or size that
// the file, the section or the picture cannot hold. The message is one line that
// names the field and, where known, the section.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

struct Error {
    std::string message;
};

// Either a value or an Error; the small stand-in for std::expected (C++23).
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(v_).message; }

private:
    std::variant<T, Error> v_;
};

// Runs f, turning a FormatError (or a failed allocation) into an Error.
template <class F>
auto catchFormatError(F&& f) -> Result<decltype(f())> {
    try {
        return f();
    } catch (const FormatError& e) {
        return Error{e.what()};
    } catch (const std::bad_alloc&) {
        return Error{"out of memory"};
    }
}

}  // namespace rec
