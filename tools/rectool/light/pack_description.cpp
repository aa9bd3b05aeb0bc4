/*
 * Turns a JSON description into a player file. The description is parsed and each entry of its
 * "sections" becomes a section writer: first the options are read, then the pictures are added one
 * by one with a cursor sample each. The finished writers are handed together to the player writer,
 * and the output file is written last. A small context travels along with the folder that relative
 * paths start from and the place in the description that error messages name.
 */
#include "tools/rectool/light/pack_description.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "format/text_encoding.h"
#include "format/writer/player_writer.h"
#include "format/writer/section_writer.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/whole_file.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/pictures/image_files.h"

namespace rectool {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a reader of one part of the description needs besides the JSON: the folder that relative
// paths start from, and the prefix for messages.
struct Context {
    fs::path base;
    std::string where;  // for messages: "sections[1]"
    std::string path(const json& j) const { return (base / j.get<std::string>()).string(); }
};

// Reads an optional key. A missing key gives the fallback, but a key that is present with a value
// of another type is an error, and so is null for a number or string. The message joins the place
// and the key, such as "sections[1].frameInterval has the wrong type".
template <class T>
T get(const json& j, const char* key, T fallback, const Context& c) {
    if (!j.contains(key)) return fallback;
    try {
        return j.at(key).get<T>();
    } catch (const json::exception&) {
        throw UsageError(c.where + "." + key + " has the wrong type");
    }
}

// A string names a folder, whose pictures are taken by extension in any letter case; an array
// lists the files in the order to use. An empty result is refused in both cases.
std::vector<std::string> framePaths(const json& frames, const Context& c) {
    std::vector<std::string> paths;
    if (frames.is_string()) {
        fs::path dir = c.base / frames.get<std::string>();
        std::error_code ec;
        // When the folder cannot be opened, the iterator starts at its end, so the loop does
        // nothing and the check of ec below reports the failure.
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (ext == ".png" || ext == ".bmp" || ext == ".jpg" || ext == ".jpeg") paths.push_back(e.path().string());
        }
        if (ec) throw FileError("cannot list " + dir.string() + ": " + ec.message());
        // A directory is listed in no particular order, so the names decide the frame order. They
        // compare as text: "10.png" comes before "2.png", while "02.png" comes before "10.png".
        std::sort(paths.begin(), paths.end());
    } else if (frames.is_array()) {
        for (const auto& f : frames) paths.push_back(c.path(f));
    } else {
        throw UsageError(c.where + ".frames must be a folder or a list of picture files");
    }
    if (paths.empty()) throw UsageError(c.where + ": no frames");
    return paths;
}

rec::SectionOptions sectionOptions(const json& j, const Context& c) {
    rec::SectionOptions o;
    if (j.contains("settings")) {
        const json& s = j.at("settings");
        // Each number is offered under its name with its current value as the fallback, so
        // settings that the description leaves out keep their defaults.
        o.settings.forEachNumber([&](const char* name, std::int32_t& v) { v = get<std::int32_t>(s, name, v, c); });
        o.settings.setWindowTitle(rec::utf8ToGb(get<std::string>(s, "windowTitle", "", c)));
    }
    // The fallback is whatever the settings hold by now, so a key on the section itself wins over
    // "settings".
    o.settings.imageCoding = get<std::int32_t>(j, "imageCoding", o.settings.imageCoding, c);
    o.settings.audioCoding = get<std::int32_t>(j, "audioCoding", o.settings.audioCoding, c);
    o.frameInterval = get<std::int32_t>(j, "frameInterval", 100, c);
    o.cursorRecorded = get<bool>(j, "cursorRecorded", true, c);
    o.keyFrameSpacing = get<std::int32_t>(j, "keyFrameSpacing", 0, c);
    if (j.contains("captionText")) {
        const json& t = j.at("captionText");
        auto& cap = o.caption;
        cap.captionText = rec::utf8ToGb(get<std::string>(t, "text", "", c));
        cap.captionX = get<std::int32_t>(t, "x", 0, c);
        cap.captionY = get<std::int32_t>(t, "y", 0, c);
        cap.captionFontSize = get<std::int32_t>(t, "fontSize", 12, c);
        cap.captionFontName = rec::utf8ToGb(get<std::string>(t, "fontName", "宋体", c));
        cap.captionFontColor = get<std::int32_t>(t, "color", 0, c);
        cap.bold = get<bool>(t, "bold", false, c) ? 1 : 0;
        cap.italic = get<bool>(t, "italic", false, c) ? 1 : 0;
        cap.underline = get<bool>(t, "underline", false, c) ? 1 : 0;
        cap.strikeOut = get<bool>(t, "strikeOut", false, c) ? 1 : 0;
    }
    if (j.contains("audio")) o.wav = readWholeFile(c.path(j.at("audio")));
    // Mark records hold their numbers as text. A mark {"frame": 30, "x": 5} gives "30", "5", "0"
    // and kind "1".
    for (const json& m : j.value("marks", json::array())) {
        rec::MarkRecord r;
        r.frameText = std::to_string(get<std::int32_t>(m, "frame", 0, c));
        r.xText = std::to_string(get<std::int32_t>(m, "x", 0, c));
        r.yText = std::to_string(get<std::int32_t>(m, "y", 0, c));
        r.kind = std::to_string(get<std::int32_t>(m, "kind", 1, c));
        r.unread = {"10", "10", "0", "0"};
        o.marks.push_back(r);
    }
    o.jpegQuality = get<int>(j, "jpegQuality", o.jpegQuality, c);
    return o;
}

std::unique_ptr<rec::SectionWriter> writeSection(const json& j, const Context& c) {
    auto writer = std::make_unique<rec::SectionWriter>(sectionOptions(j, c));
    std::vector<std::string> frames = framePaths(j.at("frames"), c);
    const json cursor = j.value("cursor", json::array());
    rec::CursorSample last;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A frame without its own cursor entry, or with only one coordinate, keeps the last
        // position. With {"x": 10, "y": 20} and {"x": 15} for three frames, the cursor stands at
        // 10,20, then 15,20, then 15,20 again. The icon is not carried over: a sample has one only
        // where its entry names one.
        rec::CursorSample sample{last.x, last.y, {}};
        if (i < cursor.size()) {
            sample.x = get<std::int32_t>(cursor[i], "x", last.x, c);
            sample.y = get<std::int32_t>(cursor[i], "y", last.y, c);
            if (cursor[i].contains("icon")) sample.icon = readWholeFile(c.path(cursor[i].at("icon")));
        }
        last = {sample.x, sample.y, {}};
        try {
            // The writer rejects a frame with invalid_argument; it is passed on as a usage error
            // with the section and the frame's number, counted from 0.
            writer->addFrame(loadPicture(frames[i]), sample);
        } catch (const std::invalid_argument& e) {
            throw UsageError(c.where + ": frame " + std::to_string(i) + ": " + e.what());
        }
    }
    return writer;
}

}  // namespace

void packFromDescription(const std::string& path, const std::string& out) {
    std::ifstream in(path);
    if (!in) throw FileError("cannot open " + path);
    json d;
    try {
        d = json::parse(in);
    } catch (const json::exception& e) {
        throw UsageError(path + ": " + e.what());
    }
    Context top{fs::path(path).parent_path(), "description"};
    if (!d.contains("sections") || !d.at("sections").is_array() || d.at("sections").empty())
        throw UsageError(path + ": \"sections\" must list at least one section");

    // The writers are owned here, while the sections below hold plain pointers to them. Holding
    // them by unique_ptr keeps those pointers valid when the vector grows, and the vector must
    // live until writePlayerFile returns.
    std::vector<std::unique_ptr<rec::SectionWriter>> writers;
    std::vector<rec::PlayerSection> sections;
    for (std::size_t i = 0; i < d.at("sections").size(); ++i) {
        const json& s = d.at("sections")[i];
        Context c{top.base, "sections[" + std::to_string(i) + "]"};
        writers.push_back(writeSection(s, c));
        sections.push_back({rec::utf8ToGb(get<std::string>(s, "caption", "", c)), writers.back().get()});
    }
    rec::PlayerFileOptions options;
    // The number of sections decides when the key is missing. One section may still be written as
    // a multi-section player, but "multiSection": false with two sections is refused below.
    options.multiSection = get<bool>(d, "multiSection", sections.size() > 1, top);
    options.recordedShift = get<std::int32_t>(d, "recordedShift", 0, top);
    if (!options.multiSection && sections.size() != 1)
        throw UsageError("a single-section player holds exactly one section");
    std::vector<std::uint8_t> prefix;
    if (d.contains("prefix")) prefix = readWholeFile(top.path(d.at("prefix")));
    // The whole player is built in memory before the output is opened, so an error in the
    // description leaves an existing output file alone.
    writeWholeFile(out, rec::writePlayerFile(prefix, sections, options));
}

}  // namespace rectool
