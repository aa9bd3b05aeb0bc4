#include "site_entry.h"

#include <cstdio>
#include <filesystem>

namespace rectool {

nlohmann::json toJson(const SiteEntry& e) {
    nlohmann::json sections = nlohmann::json::array();
    for (const SiteSection& s : e.sections)
        sections.push_back({{"caption", s.caption}, {"startMs", s.startMs}, {"durationMs", s.durationMs}});
    return {{"id", e.id},
            {"path", e.path},
            {"file", e.file},
            {"size", e.size},
            {"modifiedNs", e.modifiedNs},
            {"reason", e.reason},
            {"title", e.title},
            {"durationMs", e.durationMs},
            {"width", e.width},
            {"height", e.height},
            {"sound", e.sound},
            {"mp4", e.mp4},
            {"sections", sections}};
}

SiteEntry entryFromJson(const nlohmann::json& j) {
    SiteEntry e;
    e.id = j.at("id").get<std::string>();
    e.path = j.at("path").get<std::string>();
    e.file = j.at("file").get<std::string>();
    e.size = j.at("size").get<std::int64_t>();
    e.modifiedNs = j.at("modifiedNs").get<std::int64_t>();
    e.reason = j.at("reason").get<std::string>();
    e.title = j.at("title").get<std::string>();
    e.durationMs = j.at("durationMs").get<std::int64_t>();
    e.width = j.at("width").get<int>();
    e.height = j.at("height").get<int>();
    e.sound = j.at("sound").get<bool>();
    e.mp4 = j.at("mp4").get<bool>();
    for (const auto& s : j.at("sections"))
        e.sections.push_back({s.at("caption").get<std::string>(), s.at("startMs").get<std::int64_t>(),
                              s.at("durationMs").get<std::int64_t>()});
    return e;
}

std::string entryId(const std::string& path) {
    // FNV-1a, 64 bits: enough to tell the paths of one archive apart.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
    std::string name;
    for (const unsigned char c : std::filesystem::path(path).stem().string()) {
        if (name.size() >= 40) break;
        name += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
    return (name.empty() ? std::string("recording") : name) + "-" + suffix;
}

}  // namespace rectool
