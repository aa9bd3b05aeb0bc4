#pragma once
// What rectool's commands throw, each with its exit status.
#include <stdexcept>

namespace rectool {

// A usage error: rectool prints it and exits with status 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file that cannot be read as a recording, or an output that cannot be written:
// status 2.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Long work (export, text, site) stopped by Ctrl+C, SIGTERM or SIGHUP
// (interruption.h): status 130, nothing half written left behind.
struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

}  // namespace rectool
