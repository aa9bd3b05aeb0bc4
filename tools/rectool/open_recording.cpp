/*
 * Turns both ways a recording can fail to read, an error result from open and a FormatError from
 * section, into FileError.
 */
#include "open_recording.h"

#include "args.h"

namespace rectool {

OpenRecording openRecording(const std::string& path) {
    auto recording = rec::Recording::open(path);
    if (!recording) throw FileError(recording.error());
    // Copies of an OpenRecording share this one recording.
    return OpenRecording{std::make_shared<const rec::Recording>(std::move(*recording))};
}

const rec::Section& OpenRecording::section(int index) const {
    try {
        return recording->section(index);
    } catch (const rec::FormatError& e) {
        throw FileError(e.what());
    }
}

}  // namespace rectool
