#include "tools/rectool/site/site_catalogue.h"

#include <filesystem>
#include <fstream>

#include "tools/rectool/common/errors.h"
#include "tools/rectool/common/whole_file_writer.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCatalogue = "catalogue.json";

}  // namespace

std::vector<SiteEntry> readCatalogue(const std::string& folder, bool mustExist) {
    std::error_code ec;
    const fs::path file = fs::path(folder) / kCatalogue;
    if (!fs::exists(file, ec)) {
        if (mustExist) throw FileError(folder + " is not a site rectool made (it has no " + kCatalogue + ")");
        if (fs::exists(folder, ec) && !fs::is_empty(folder, ec))
            throw FileError(folder + " holds files and is not a site rectool made: name a new or empty folder");
        return {};
    }
    std::vector<SiteEntry> entries;
    try {
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& e : j.at("entries")) entries.push_back(entryFromJson(e));
    } catch (const nlohmann::json::exception& e) {
        throw FileError(file.string() + ": " + e.what());
    }
    return entries;
}

void writeCatalogue(const std::string& folder, const std::vector<SiteEntry>& entries) {
    // Compact, for the texts' sake, but an entry a line.
    std::string text = "{\"version\": 1, \"entries\": [";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i ? ",\n" : "\n") + toJson(entries[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += "\n]}\n";
    writeWholeFile((fs::path(folder) / kCatalogue).string(), text, WholeFileWriter::Flush::WithItsFolder);
}

}  // namespace rectool
