#pragma once
// The name a recording goes by on the pages rectool makes: its window title,
// else its first section's caption, else the file's name.
#include <string>

#include "tools/rectool/common/open_recording.h"

namespace rectool {

std::string recordingTitle(const OpenRecording& r, const std::string& path);

}  // namespace rectool
