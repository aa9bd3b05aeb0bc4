/*
 * Opens a player file and hands out its sections, turning the recording library's error result and
 * its FormatError into FileError and a bad section number into UsageError, so that the exit status
 * can be chosen by exception type.
 */
#include "tools/rectool/common/open_recording.h"

#include "tools/rectool/common/args.h"

namespace rectool {
namespace {

// A section the recording does not have is the caller's mistake, the same in
// every command.
void checkSectionExists(const rec::Recording& r, int index) {
    const int count = r.sectionCount();
    if (index < 0 || index >= count)
        throw UsageError("--section " + std::to_string(index) + ": the recording has " +
                         (count == 1 ? std::string("one section, 0")
                                     : std::to_string(count) + " sections, 0 to " + std::to_string(count - 1)));
}

}  // namespace

OpenRecording openRecording(const std::string& path) {
    auto recording = rec::Recording::open(path);
    if (!recording) throw FileError(recording.error());
    // Copies of the result share this one recording through the pointer.
    return OpenRecording{std::make_shared<const rec::Recording>(std::move(*recording))};
}

const rec::Section& OpenRecording::section(int index) const {
    // Runs first and outside the try, so the library is asked only for numbers from 0 to count -
    // 1.
    checkSectionExists(*recording, index);
    try {
        return recording->section(index);
    } catch (const rec::FormatError& e) {
        throw FileError(e.what());
    }
}

}  // namespace rectool
