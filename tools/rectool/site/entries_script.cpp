/*
 * Turns the site's entries into a script that sets one global array. Each entry becomes a JSON
 * object, the list is dumped to text, and scriptJson escapes that text for a script.
 */
#include "tools/rectool/site/entries_script.h"

#include <nlohmann/json.hpp>

#include "format/text_encoding.h"
#include "tools/rectool/publish/script_json.h"

namespace rectool {

namespace {

// What a card shows and what the list sorts and searches by.
nlohmann::json entryData(const SiteEntry& e) {
    nlohmann::json captions = nlohmann::json::array();
    for (const SiteSection& s : e.sections) captions.push_back(s.caption);
    nlohmann::json d = {{"id", e.id},
                        {"title", e.title},
                        {"file", rec::fileNameText(e.file)},
                        {"size", e.size},
                        {"durationMs", e.durationMs},
                        {"width", e.width},
                        {"height", e.height},
                        {"sound", e.sound},
                        {"date", e.modifiedNs / 1000000000},  // seconds: within a double's integers
                        {"captions", std::move(captions)}};
    // These keys are there only for a damaged recording, and "page" only when there is none, so a
    // reader must take a missing "page" as having one.
    if (e.damaged()) {
        d["reason"] = e.reason;
        d["playsUntilMs"] = e.playsUntilMs;
        if (!e.hasPage()) d["page"] = false;
    }
    // A pair, first id and count; left out when the entry has no blocks.
    if (e.blocks && e.blocks->count) d["blocks"] = {e.blocks->first, e.blocks->count};
    return d;
}

}  // namespace

std::string entriesScript(const std::vector<SiteEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const SiteEntry& e : entries) list.push_back(entryData(e));
    // Titles and captions may hold bytes that are not UTF-8. A plain dump would throw on them;
    // here they become U+FFFD.
    return "window.recplayEntries = " +
           scriptJson(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), PageCharset::Utf8) + ";\n";
}

}  // namespace rectool
