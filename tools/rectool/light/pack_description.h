#pragma once
// The description that `rectool pack` turns into a player file (JSON; see
// docs/pack-description.md). Paths in it are relative to the description's folder.
#include <cstdint>
#include <string>
#include <vector>

namespace rectool {

// Writes the player file described by the JSON file at `path` to `out`.
// Throws UsageError for a description that is not valid, FileError for a file
// that cannot be read or written.
void packFromDescription(const std::string& path, const std::string& out);

}  // namespace rectool
