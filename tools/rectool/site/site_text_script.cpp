/*
 * Collects the recordings' captions and texts into one JSON object, then writes it as a
 * single-quoted JavaScript string, so the text passes two layers of escaping and the page undoes
 * both.
 */
#include "tools/rectool/site/site_text_script.h"

#include <nlohmann/json.hpp>

namespace rectool {

bool siteHasText(const std::vector<SiteEntry>& entries) {
    for (const SiteEntry& e : entries)
        if (!e.textLanguages.empty()) return true;
    return false;
}

std::string siteTextScript(const std::vector<SiteEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const SiteEntry& e : entries) {
        if (e.texts.empty() || !e.hasPage()) continue;
        nlohmann::json captions = nlohmann::json::array(), moments = nlohmann::json::array();
        for (const SiteSection& s : e.sections) captions.push_back(s.caption);
        for (const screen_text::ScreenText& t : e.texts) {
            // The number indexes the entry's sections below, so a text whose section is out of
            // range is dropped.
            if (t.section < 0 || static_cast<std::size_t>(t.section) >= e.sections.size()) continue;
            const std::size_t section = static_cast<std::size_t>(t.section);
            // A text 1500 ms into a section that starts at 60000 is listed at 61500.
            moments.push_back({t.section, e.sections[section].startMs + t.startMs, t.text});
        }
        list.push_back({{"id", e.id}, {"title", e.title}, {"captions", captions}, {"moments", moments}});
    }
    // Dumped as ASCII, with invalid UTF-8 replaced instead of throwing.
    const std::string json =
        nlohmann::json{{"entries", list}}.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    // JSON.parse of a string is read faster than the same object as code.
    std::string script = "window.recplayTexts = JSON.parse('";
    script.reserve(json.size() + 64);
    for (const char c : json) {
        if (c == '<') script += "\\\\u003c";  // '<' only stands inside the texts' strings
        else if (c == '\\' || c == '\'') script += {'\\', c};
        else script += c;
    }
    return script + "');\n";
}

}  // namespace rectool
