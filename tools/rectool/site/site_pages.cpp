/*
 * Builds the HTML of the site's index and the parts of a recording's page that belong to the site:
 * the way back and the aside with sections and downloads. Everything is returned as strings and
 * nothing is written here. Visible words are in English with a data-text key for the script, and
 * values taken from a recording are escaped with htmlText or urlPath before they join the markup.
 * Links are relative, so the site works from any folder it is put in.
 */
#include "tools/rectool/site/site_pages.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>
#include "format/text_encoding.h"

#include "tools/rectool/publish/html_text.h"
#include "tools/rectool/site/entries_script.h"
#include "tools/rectool/site/moment_blocks.h"

namespace rectool {

// Relative to the site's root and used for the old site, the staging folder and merged sites
// alike, so a folder can be linked from one to another under the same name.
std::string entryFolder(const SiteEntry& e) {
    return "r/" + e.id;
}

// Only the last extension is replaced: "talk.v2.rec" gives "talk.v2.mp4". The name is raw, so
// entryAside passes it through urlPath.
std::string mp4Name(const SiteEntry& e) {
    return std::filesystem::path(e.file).stem().string() + ".mp4";
}

std::string clockText(std::int64_t ms) {
    // Part seconds are cut off, not rounded, and a negative time shows as 0:00. 3725000 ms is 3725
    // s, shown as 1:02:05; 59999 ms is 0:59.
    const std::int64_t s = std::max<std::int64_t>(0, ms / 1000);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

// Units are decimal, with a step at 1000 and not 1024: 1536 bytes show as "1.5 KB" and 2340000 as
// "2.3 MB".
std::string sizeText(std::int64_t bytes) {
    char text[32];
    if (bytes < 1000) std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
    else if (bytes < 1000000) std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1e3);
    else std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

namespace {

// A text of the site's own, in English until the script says otherwise.
std::string own(const char* key, const char* english) {
    // Neither argument is escaped, so both must be literals that are valid in HTML as they stand.
    return std::string("<span data-text=\"") + key + "\">" + english + "</span>";
}

}  // namespace

// Of the entries only their number goes into the page, so its size does not grow with the site.
// With `fragments` at 0 there is no text index, and the section for moments and the list's index
// attributes are left out.
std::string siteIndexPage(const std::vector<SiteEntry>& entries, std::uint32_t fragments) {
    const bool text = fragments > 0;
    // The title has its data-text on the element itself, as do the options further on, since a
    // title holds plain text and a span inside it would show as markup.
    std::string html =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"generator\" content=\"recplay\">\n"
        "<title data-text=\"siteTitle\">Recordings</title>\n<link rel=\"icon\" href=\"data:,\">\n"
        "<link rel=\"stylesheet\" href=\"recplay-site.css\">\n";
    // Deferred scripts run in document order once the page is parsed, so the entries script has to
    // stay ahead of recplay-site.js, which then finds both the data and the elements.
    html += std::string("<script src=\"") + kEntriesScript +
            "\" defer></script>\n<script src=\"recplay-site.js\" defer></script>\n</head>\n<body>\n<header>\n<h1>" +
            own("siteTitle", "Recordings") + "</h1>\n<div class=\"tools\">\n<label>" + own("search", "Search") +
            " <input id=\"search\" type=\"search\" autocomplete=\"off\"></label>\n<label>" + own("sortBy", "Sort by") +
            " <select id=\"sort\"><option value=\"name\" data-text=\"byName\">name</option>"
            "<option value=\"duration\" data-text=\"byDuration\">length</option>"
            "<option value=\"date\" data-text=\"byDate\">date</option></select></label>\n"
            "<p id=\"count\" role=\"status\" data-total=\"" +
            std::to_string(entries.size()) + "\">" + std::to_string(entries.size()) + " " +
            own("recordings", "recordings") + "</p>\n</div>\n</header>\n<main>\n";
    // Filled by the script as one searches: where the words were on screen.
    if (text)
        html +=
            "<section id=\"moments\" class=\"moments\" aria-labelledby=\"moments-title\" hidden>\n<h2 "
            "id=\"moments-title\">" +
            own("onScreen", "On screen") +
            "</h2>\n<ol id=\"moment-list\"></ol>\n<p id=\"more-moments\" hidden></p>\n</section>\n";
    html += "<ol id=\"entries\" class=\"entries\"";
    // Both values come from the build that wrote the index, so the page and its index files must
    // be replaced together.
    if (text)
        html += " data-fragments=\"" + std::to_string(fragments) + "\" data-block-size=\"" +
                std::to_string(kBlockSize) + "\"";
    // Its cards are made by the script from entries.js.
    html += "></ol>\n<p id=\"nothing\" hidden>" + own("nothing", "No recording matches.") +
            "</p>\n</main>\n</body>\n</html>\n";
    return html;
}

// An entry's page lies in r/ID/, two folders below the index, hence the two steps up here and for
// the script in entryAside.
std::string entryNav() {
    return "<a href=\"../../index.html\">&#x2190; " + own("back", "All recordings") + "</a>";
}

std::string entryAside(const SiteEntry& e) {
    std::string html = "<aside>\n";
    // A single section would offer no other place to jump to, so the list needs at least two.
    if (e.sections.size() > 1) {
        html += "<section><h2>" + own("sections", "Sections") + "</h2><ol>";
        // data-seek is in seconds while the entry has milliseconds: a startMs of 90500 gives
        // 90.500000. A section without a caption is named by its start, here 1:30.
        for (const SiteSection& s : e.sections)
            html += "<li><button type=\"button\" data-seek=\"" + std::to_string(static_cast<double>(s.startMs) / 1000) +
                    "\">" + htmlText(s.caption.empty() ? clockText(s.startMs) : s.caption) + "</button> " +
                    clockText(s.durationMs) + "</li>";
        html += "</ol></section>\n";
    }
    // The href is only a placeholder, since the page itself carries the recording. The file's name
    // goes through fileNameText first because it may not be UTF-8, then through htmlText as it
    // lands in an attribute and in text.
    html += "<section><h2>" + own("downloads", "Downloads") + "</h2><p><a data-download href=\"#\" download=\"" +
            htmlText(rec::fileNameText(e.file)) + "\">" + own("original", "The original file") + "</a> (" +
            htmlText(rec::fileNameText(e.file)) + ", " + sizeText(e.size) + ")";
    // The link is a bare file name, so it resolves to the MP4 beside the page.
    if (e.mp4) html += " &#xB7; <a href=\"" + urlPath(mp4Name(e)) + "\" download>" + own("video", "MP4 video") + "</a>";
    html += "</p></section>\n<script src=\"../../recplay-site.js\" defer></script>\n</aside>";
    return html;
}

}  // namespace rectool
