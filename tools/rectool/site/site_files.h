#pragma once
// Single files of a site: read whole (the scripts it wrote before), written
// into the staging folder (whole, flushed with the folder), or linked there
// from the old site.
#include <optional>
#include <string>
#include <string_view>

namespace rectool {

// None when it cannot be read.
std::optional<std::string> readSiteFile(const std::string& path);

// Throws FileError.
void writeSiteFile(const std::string& path, std::string_view text);

// A hard link (else a copy) of `from` at `to`; false when `from` is not there.
bool linkSiteFile(const std::string& from, const std::string& to);

}  // namespace rectool
