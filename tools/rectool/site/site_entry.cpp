/*
 * Converts an entry to and from its JSON object, and makes the folder name an entry keeps from run
 * to run. The two conversions have to agree: the next run looks a file up by its exact path and
 * compares its size, modification time and text languages with what was stored. Keys that may be
 * absent are read with defaults or by another branch, so older catalogues still load, and bad
 * values throw nlohmann's exceptions, which readCatalogue turns into FileError.
 */
#include "tools/rectool/site/site_entry.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "format/text_encoding.h"
#include "screen_text/text_json.h"
#include "tools/rectool/site/site_shard.h"

namespace rectool {
namespace {

// A path's bytes in the catalogue: as they are when they are UTF-8 (what JSON
// can hold), else under `key` + "Bytes" as hexadecimal, so that a name in
// another encoding stays the same key from run to run.
void putBytes(nlohmann::json& j, const std::string& key, const std::string& bytes) {
    if (rec::isUtf8(bytes)) {
        j[key] = bytes;
        return;
    }
    // Each byte gives two digits, high half first: 0xE9 becomes "e9". The loop takes unsigned char
    // because a negative char would index before the table.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
    // The plain key still gets a text form for whoever reads the JSON; getBytes ignores it when
    // the Bytes key is there.
    j[key] = rec::fileNameText(bytes);
    j[key + "Bytes"] = hex;
}

// The inverse of putBytes: the hexadecimal form wins when present, since only it holds the exact
// bytes. "c3e9" is taken two digits at a time and gives the bytes C3 and E9.
std::string getBytes(const nlohmann::json& j, const std::string& key) {
    const auto hex = j.find(key + "Bytes");
    if (hex == j.end()) return j.at(key).get<std::string>();
    const std::string text = hex->get<std::string>();
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

// texts and textsToWrite are not stored, so an entry read back from this form has none waiting.
nlohmann::json toJson(const SiteEntry& e) {
    nlohmann::json sections = nlohmann::json::array();
    for (const SiteSection& s : e.sections)
        sections.push_back({{"caption", s.caption},
                            {"startMs", s.startMs},
                            {"durationMs", s.durationMs},
                            {"frames", s.frames},
                            {"intervalMs", s.intervalMs}});
    nlohmann::json j = {{"id", e.id},
                        {"size", e.size},
                        // A string: JavaScript's numbers hold 53 bits, not these 63.
                        {"modifiedNs", std::to_string(e.modifiedNs)},
                        {"reason", e.reason},
                        {"playsUntilMs", e.playsUntilMs},
                        {"title", e.title},
                        {"durationMs", e.durationMs},
                        {"width", e.width},
                        {"height", e.height},
                        {"sound", e.sound},
                        {"mp4", e.mp4},
                        {"sections", sections}};
    // Left out when empty; entryFromJson then gives the same empty value, and no blocks either.
    if (!e.textLanguages.empty()) j["textLanguages"] = e.textLanguages;
    // An array of first and count, not first and last: [120, 3] stands for the blocks 120, 121 and
    // 122.
    if (e.blocks) j["blocks"] = {e.blocks->first, e.blocks->count};
    putBytes(j, "path", e.path);
    putBytes(j, "file", e.file);
    return j;
}

SiteEntry entryFromJson(const nlohmann::json& j) {
    SiteEntry e;
    e.id = j.at("id").get<std::string>();
    e.path = getBytes(j, "path");
    e.file = getBytes(j, "file");
    e.size = j.at("size").get<std::int64_t>();
    const nlohmann::json& modified = j.at("modifiedNs");
    // The digits must fill the whole string: for "12x" from_chars stops at the x, so `end` falls
    // short and the entry is refused. The error is made as one of nlohmann's own so that
    // readCatalogue catches it with the rest.
    if (modified.is_string()) {
        const std::string& digits = modified.get_ref<const std::string&>();
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), e.modifiedNs);
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
            throw nlohmann::json::type_error::create(302, "modifiedNs is not a whole number", &modified);
    } else {
        e.modifiedNs = modified.get<std::int64_t>();
    }
    e.reason = j.at("reason").get<std::string>();
    // Without the key, a damaged entry counts as having no page, since hasPage() asks for more
    // than 0.
    e.playsUntilMs = j.value("playsUntilMs", std::int64_t{-1});
    e.title = j.at("title").get<std::string>();
    e.durationMs = j.at("durationMs").get<std::int64_t>();
    e.width = j.at("width").get<int>();
    e.height = j.at("height").get<int>();
    e.sound = j.at("sound").get<bool>();
    e.mp4 = j.at("mp4").get<bool>();
    for (const auto& s : j.at("sections"))
        e.sections.push_back({s.at("caption").get<std::string>(), s.at("startMs").get<std::int64_t>(),
                              s.at("durationMs").get<std::int64_t>(), s.value("frames", std::int32_t{0}),
                              s.value("intervalMs", std::int32_t{0})});
    e.textLanguages = j.value("textLanguages", std::string());
    // Blocks count only beside languages; an entry whose text was not read has nothing in the
    // index.
    if (const auto blocks = j.find("blocks"); blocks != j.end() && !e.textLanguages.empty())
        e.blocks = BlockRange{blocks->at(0).get<std::uint32_t>(), blocks->at(1).get<std::uint32_t>()};
    // Keeps BlockRange::end() from wrapping round to a small number. With a count of 5, a first of
    // 4294967290 is the highest accepted; with a count of 6 it is refused.
    if (e.blocks && e.blocks->first > UINT32_MAX - e.blocks->count)
        throw nlohmann::json::out_of_range::create(406, "blocks past 2^32", &j);
    // The texts are marked to be written and the blocks dropped, which makes needsIndexing() true,
    // so they are indexed anew.
    if (!e.textLanguages.empty() && j.contains("texts")) {  // the old form
        e.texts = screen_text::textsFromJson(j);
        e.textsToWrite = true;
        e.blocks.reset();
    }
    return e;
}

// The same path gives the same id, so links to the page last, while a file that is moved or
// renamed gets another. "/a/My Talk.rec" gives "my-talk-" and twelve hexadecimal digits.
std::string entryId(const std::string& path) {
    const std::uint64_t hash = pathHash(path);  // 64 bits: enough to tell the paths of one archive apart
    std::string name;
    for (const unsigned char c : std::filesystem::path(path).stem().string()) {
        // The limit counts bytes, and each byte that is not a letter or digit becomes one hyphen,
        // so the name part has at most 40 characters.
        if (name.size() >= 40) break;
        name += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    }
    char suffix[24];
    // The mask keeps 48 bits, which with zero padding is exactly twelve digits, so the suffix
    // always has the same length.
    std::snprintf(suffix, sizeof suffix, "%012llx", static_cast<unsigned long long>(hash & 0xFFFFFFFFFFFFull));
    return (name.empty() ? std::string("recording") : name) + "-" + suffix;
}

}  // namespace rectool
