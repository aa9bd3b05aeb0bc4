#include "recording_check.h"

#include "mapped_file.h"
#include "section.h"

std::optional<std::string> checkRecording(const std::string& path) {
    auto file = rec::MappedFile::open(path);
    if (!file) return file.error();
    auto layout = rec::locateSections(file->bytes());
    if (!layout) return path + ": " + layout.error();
    // Every section's blocks and header, so that a switch never meets a broken
    // section; the frame records are checked as they are read.
    for (int i = 0; i < layout->sectionCount(); ++i) {
        auto section = rec::readSection(file->bytes(), *layout, i);
        if (!section) return path + ": " + section.error();
    }
    return std::nullopt;
}

bool carriesRecording(const std::string& path) {
    // The whole check: a program's own tail may pass for a section's tail by
    // chance, but not for the section's blocks and header as well.
    return !checkRecording(path).has_value();
}
