#pragma once
// What an archive site needs of one file: whether it holds a recording, and
// if so its entry (title, length, picture size, sound, sections) and its
// representative picture, or why it does not play.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

#include "format/image.h"
#include "format/recording.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

struct Survey {
    enum class Kind { NotARecording, Damaged, Playable };
    Kind kind = Kind::NotARecording;
    SiteEntry entry;                                  // Damaged and Playable: the file, and the reason or what it holds
    rec::Image poster;                                // Playable: the representative picture
    std::shared_ptr<const rec::Recording> recording;  // Playable: the file as it was read
};

Survey surveyRecording(const std::string& path);

// A file's modification time in nanoseconds, as the catalogue keeps it.
std::int64_t modifiedNs(const struct stat& st);

}  // namespace rectool
