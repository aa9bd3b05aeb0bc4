#pragma once
// Whether a file is a player file whose sections can be read, before any window
// is made: a file that is not gets one clear line and is never played.
#include <optional>
#include <string>

// Empty when the file holds a readable recording, else what is wrong with it.
std::optional<std::string> checkRecording(const std::string& path);

// True when the file ends with a readable recording (the running program's own
// file, which is plain recplay when nothing is appended to it).
bool carriesRecording(const std::string& path);
