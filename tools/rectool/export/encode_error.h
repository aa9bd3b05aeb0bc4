#pragma once
// The one exception the encoder throws for what the caller can't prevent: an
// output that can't be written, or a codec this FFmpeg build lacks or refuses.
#include <stdexcept>
#include <string>

#include "tools/rectool/common/errors.h"

namespace rectool {

class EncodeError : public std::runtime_error {
public:
    enum class Kind {
        Output,  // the file can't be written
        Codec,   // this FFmpeg has no such encoder, or the encoder failed
    };

    EncodeError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    Kind kind() const { return kind_; }
    // rectool's exit status for this failure.
    int status() const { return kind_ == Kind::Output ? 2 : 1; }

private:
    Kind kind_;
};

// The files beside the output (whole_file_writer.h) fail with FileError; the
// encoder's callers get its own Output error.
template <class Step>
decltype(auto) asOutputError(Step&& step) {
    try {
        return step();
    } catch (const FileError& e) {
        throw EncodeError(EncodeError::Kind::Output, e.what());
    }
}

}  // namespace rectool
