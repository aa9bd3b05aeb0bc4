#include "open_recording.h"

#include "args.h"

namespace rectool {

OpenRecording openRecording(const std::string& path) {
    auto file = rec::MappedFile::open(path);
    if (!file) throw FileError(file.error());
    auto layout = rec::locateSections(file->bytes());
    if (!layout) throw FileError(path + ": " + layout.error());
    return OpenRecording{std::move(*file), std::move(*layout)};
}

rec::Section OpenRecording::section(int index) const {
    auto s = rec::readSection(bytes(), layout, index);
    if (!s) throw FileError(s.error());
    return std::move(*s);
}

}  // namespace rectool
