#pragma once
// The browser player's files that rectool writes into the pages it makes
// (recplay-player.js, the self-playing page's template, the archive site's
// script and style): installed in PREFIX/share/recplay, or in the source
// tree's build/web where scripts/web builds them.
#include <string>

namespace rectool {

// The file's path; throws FileError saying how to build it when neither place has it.
std::string webPlayerFile(const std::string& name);

}  // namespace rectool
