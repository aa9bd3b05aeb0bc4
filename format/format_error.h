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

// A file whose tail is not a recording's: the numbers at its end do not describe
// a recording's blocks. The message names the check that failed.
class NotARecording : public FormatError {
public:
    using FormatError::FormatError;
};

struct Error {
    // What kind of failure: a damaged recording (the default: the file's tail
    // is a recording's and something after it does not read), a file whose
    // tail is not a recording's at all (an ordinary program, a picture, a
    // library: nothing in it was made to be played), or a file that cannot be
    // read.
    enum class Kind { Damaged, NoRecording, Unreadable };

    Error(std::string m) : message(std::move(m)) {}
    // `why` says which check of the tail failed, for those who want to know.
    static Error notARecording(std::string m, std::string why) {
        Error e(std::move(m));
        e.kind = Kind::NoRecording;
        e.reason = std::move(why);
        return e;
    }
    static Error unreadable(std::string m) {
        Error e(std::move(m));
        e.kind = Kind::Unreadable;
        return e;
    }

    std::string message;
    Kind kind = Kind::Damaged;
    std::string reason;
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
    const Error& failure() const { return std::get<1>(v_); }
    bool noRecording() const { return !ok() && failure().kind == Error::Kind::NoRecording; }
    bool unreadable() const { return !ok() && failure().kind == Error::Kind::Unreadable; }

private:
    std::variant<T, Error> v_;
};

// Runs f, turning a FormatError (or a failed allocation) into an Error.
template <class F>
auto catchFormatError(F&& f) -> Result<decltype(f())> {
    try {
        return f();
    } catch (const NotARecording& e) {
        return Error::notARecording(e.what(), e.what());
    } catch (const FormatError& e) {
        return Error{e.what()};
    } catch (const std::bad_alloc&) {
        return Error{"out of memory"};
    }
}

}  // namespace rec
