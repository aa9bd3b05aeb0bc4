#pragma once
// The index's recordings as data, entries.js beside index.html
// (window.recplayEntries = [...]): the site's script makes each card when the
// list first shows it. Ten thousand cards written as markup took the browser
// seconds to parse; the same as a script's data, a tenth of that.
#include <string>
#include <vector>

#include "tools/rectool/site/site_entry.h"

namespace rectool {

inline constexpr const char* kEntriesScript = "entries.js";

// In the index's order. UTF-8, escaped as a script needs (script_json.h).
std::string entriesScript(const std::vector<SiteEntry>& entries);

}  // namespace rectool
