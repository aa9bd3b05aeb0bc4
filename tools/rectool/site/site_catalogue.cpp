/*
 * Keeps a site's entries as one JSON file in its folder and reads them back, leaving the form of
 * each entry to toJson and entryFromJson. Reading also decides whether a folder may be replaced,
 * so buildSite and mergeSites call it on the output folder before they stage anything. JSON errors
 * leave here as FileError, the one kind those callers have to handle.
 */
#include "tools/rectool/site/site_catalogue.h"

#include <filesystem>
#include <fstream>

#include "tools/rectool/common/errors.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/site/key_fragments.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCatalogue = "catalogue.json";

}  // namespace

SiteCatalogue readCatalogue(const std::string& folder, bool mustExist) {
    std::error_code ec;
    const fs::path file = fs::path(folder) / kCatalogue;
    if (!fs::exists(file, ec)) {
        if (mustExist) throw FileError(folder + " is not a site rectool made (it has no " + kCatalogue + ")");
        // A folder that is missing or empty passes and gives an empty catalogue, so a first run
        // finds every file new.
        if (fs::exists(folder, ec) && !fs::is_empty(folder, ec))
            throw FileError(folder + " holds files and is not a site rectool made: name a new or empty folder");
        return {};
    }
    SiteCatalogue c;
    try {
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& e : j.at("entries")) c.entries.push_back(entryFromJson(e));
        // f & (f - 1) is 0 only for a power of two (or 0): 64 & 63 is 0, but 96 & 95 is 64, so 96
        // is dropped and fragments stays 0.
        const std::uint32_t f = j.value("fragments", std::uint32_t{0});
        // Anything else is built afresh.
        if (f >= kFewestFragments && f <= kMostFragments && (f & (f - 1)) == 0) c.fragments = f;
    } catch (const nlohmann::json::exception& e) {
        throw FileError(file.string() + ": " + e.what());
    }
    return c;
}

void writeCatalogue(const std::string& folder, const std::vector<SiteEntry>& entries, std::uint32_t fragments) {
    // Compact, but an entry a line.
    std::string text = "{\"version\": 2, ";
    if (fragments) text += "\"fragments\": " + std::to_string(fragments) + ", ";
    text += "\"entries\": [";
    // With `replace`, bytes that are not UTF-8 in a title or caption become U+FFFD instead of
    // making dump throw.
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i ? ",\n" : "\n") + toJson(entries[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += "\n]}\n";
    writeWholeFile((fs::path(folder) / kCatalogue).string(), text, WholeFileWriter::Flush::WithItsFolder);
}

}  // namespace rectool
