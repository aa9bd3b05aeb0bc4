#include "tools/rectool/site/site_pages.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>
#include "format/text_encoding.h"

#include "tools/rectool/publish/html_text.h"
#include "tools/rectool/site/moment_blocks.h"

namespace rectool {

std::string entryFolder(const SiteEntry& e) {
    return "r/" + e.id;
}

std::string mp4Name(const SiteEntry& e) {
    return std::filesystem::path(e.file).stem().string() + ".mp4";
}

std::string clockText(std::int64_t ms) {
    const std::int64_t s = std::max<std::int64_t>(0, ms / 1000);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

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
    return std::string("<span data-text=\"") + key + "\">" + english + "</span>";
}

std::string lowered(const std::string& utf8) {
    std::string out = utf8;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string entryItem(const SiteEntry& e) {
    const std::string file = rec::fileNameText(e.file);
    std::string search = lowered(e.title + "\n" + file);
    for (const SiteSection& s : e.sections) search += "\n" + lowered(s.caption);
    // For the search's moments: the lesson's blocks and its captions as they
    // are shown.
    nlohmann::json captions = nlohmann::json::array();
    for (const SiteSection& s : e.sections) captions.push_back(s.caption);
    std::string html = "<li class=\"entry" + std::string(e.damaged() ? " damaged" : "") + "\" data-id=\"" +
                       htmlText(e.id) + "\" data-name=\"" + htmlText(lowered(e.title)) + "\" data-duration=\"" +
                       std::to_string(e.durationMs) + "\" data-date=\"" + std::to_string(e.modifiedNs / 1000000000) +
                       "\" data-search=\"" + htmlText(search) + "\"";
    if (e.blocks && e.blocks->count)
        html += " data-blocks=\"" + std::to_string(e.blocks->first) + " " + std::to_string(e.blocks->count) + "\"";
    html += " data-captions=\"" + htmlText(captions.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) +
            "\">\n";
    const std::string folder = entryFolder(e);
    if (!e.hasPage()) {
        html += "<h2>" + htmlText(e.title) + "</h2>\n<p class=\"reason\">" + own("damaged", "Does not play") + ": " +
                htmlText(e.reason) + "</p>\n";
    } else {
        // The poster is decorative: the title beside it names the link.
        html += "<a class=\"open\" href=\"" + folder + "/index.html\"><img src=\"" + folder +
                "/poster.jpg\" alt=\"\" loading=\"lazy\"><h2>" + htmlText(e.title) + "</h2></a>\n";
        if (e.damaged())
            html += "<p class=\"reason\">" + own("playsUntil", "Plays until") + " " + clockText(e.playsUntilMs) +
                    own("then", ", then") + ": " + htmlText(e.reason) + "</p>\n";
    }
    html += "<dl>";
    if (e.hasPage()) {
        html += "<dt>" + own("length", "Length") + "</dt><dd>" + clockText(e.durationMs) + "</dd>";
        html += "<dt>" + own("picture", "Picture") + "</dt><dd>" + std::to_string(e.width) + " &#xD7; " +
                std::to_string(e.height) + "</dd>";
        html +=
            "<dt>" + own("sound", "Sound") + "</dt><dd>" + (e.sound ? own("yes", "yes") : own("no", "no")) + "</dd>";
    }
    html += "<dt>" + own("file", "File") + "</dt><dd>" + htmlText(file) + ", " + sizeText(e.size) + "</dd></dl>\n";
    if (e.sections.size() > 1) {
        html += "<ol class=\"sections\">";
        for (const SiteSection& s : e.sections) html += "<li>" + htmlText(s.caption) + "</li>";
        html += "</ol>\n";
    }
    return html + "</li>\n";
}

}  // namespace

std::string siteIndexPage(const std::vector<SiteEntry>& entries, std::uint32_t fragments) {
    const bool text = fragments > 0;
    std::string html =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"generator\" content=\"recplay\">\n"
        "<title data-text=\"siteTitle\">Recordings</title>\n<link rel=\"icon\" href=\"data:,\">\n"
        "<link rel=\"stylesheet\" href=\"recplay-site.css\">\n";
    html += "<script src=\"recplay-site.js\" defer></script>\n</head>\n<body>\n<header>\n<h1>" +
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
    if (text)
        html += " data-fragments=\"" + std::to_string(fragments) + "\" data-block-size=\"" +
                std::to_string(kBlockSize) + "\"";
    html += ">\n";
    for (const SiteEntry& e : entries) html += entryItem(e);
    html += "</ol>\n<p id=\"nothing\" hidden>" + own("nothing", "No recording matches.") +
            "</p>\n</main>\n</body>\n</html>\n";
    return html;
}

std::string entryNav() {
    return "<a href=\"../../index.html\">&#x2190; " + own("back", "All recordings") + "</a>";
}

std::string entryAside(const SiteEntry& e) {
    std::string html = "<aside>\n";
    if (e.sections.size() > 1) {
        html += "<section><h2>" + own("sections", "Sections") + "</h2><ol>";
        for (const SiteSection& s : e.sections)
            html += "<li><button type=\"button\" data-seek=\"" + std::to_string(static_cast<double>(s.startMs) / 1000) +
                    "\">" + htmlText(s.caption.empty() ? clockText(s.startMs) : s.caption) + "</button> " +
                    clockText(s.durationMs) + "</li>";
        html += "</ol></section>\n";
    }
    html += "<section><h2>" + own("downloads", "Downloads") + "</h2><p><a data-download href=\"#\" download=\"" +
            htmlText(rec::fileNameText(e.file)) + "\">" + own("original", "The original file") + "</a> (" +
            htmlText(rec::fileNameText(e.file)) + ", " + sizeText(e.size) + ")";
    if (e.mp4) html += " &#xB7; <a href=\"" + urlPath(mp4Name(e)) + "\" download>" + own("video", "MP4 video") + "</a>";
    html += "</p></section>\n<script src=\"../../recplay-site.js\" defer></script>\n</aside>";
    return html;
}

}  // namespace rectool
