// rectool info: what a player file holds, as text or as one JSON object.
#include <cstdio>
#include <iostream>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "format/play_time.h"
#include "format/text_encoding.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/open_recording.h"
#include "tools/rectool/light/light_commands.h"

namespace rectool {

namespace {

using nlohmann::ordered_json;

// Builds one section's object. Keys come out in the order they are assigned here, because
// ordered_json keeps insertion order, so moving a line changes the output. Texts pass through
// gbToUtf8 first, since JSON strings must be UTF-8.
ordered_json sectionJson(const rec::Section& s) {
    ordered_json settings;
    // The numeric settings name themselves through the callback, so a setting added to
    // forEachNumber appears here and in the text output without a change to either.
    s.settings.forEachNumber([&](const char* name, std::int32_t v) { settings[name] = v; });
    settings["windowTitle"] = rec::gbToUtf8(s.settings.windowTitleText());
    // Starts as an array so that a section without key frames gives [] and not null. Each entry is
    // a [frame, offset] pair, such as [0, 1200].
    ordered_json keys = ordered_json::array();
    for (const auto& k : s.keyFrames) keys.push_back({k.frame, k.offset});
    ordered_json j;
    j["index"] = s.index;
    j["caption"] = rec::gbToUtf8(s.entry.caption);
    j["sectionStart"] = s.entry.sectionStart;
    j["sectionEnd"] = s.entry.sectionEnd;
    j["frameDataStart"] = s.frameDataStart;
    j["frameWidth"] = s.header.frameWidth;
    j["frameHeight"] = s.header.frameHeight;
    j["frameCount"] = s.header.frameCount;
    j["frameInterval"] = s.header.frameInterval;
    j["imageCoding"] = s.settings.imageCoding;
    j["audioCoding"] = s.settings.audioCoding;
    j["hasAudio"] = s.hasAudio();
    j["cursorRecorded"] = s.header.hasCursor();
    j["keyFrames"] = keys;
    j["markCount"] = rec::markRecords(s.markLines).size();
    j["captionText"] = rec::gbToUtf8(s.caption.captionText);
    j["windowTitle"] = rec::gbToUtf8(s.settings.windowTitleText());
    j["playSettings"] = settings;
    return j;
}

// Codes 2 and 3 share a name; printSection prints the number beside it, which tells them apart.
const char* imageCodingName(std::int32_t c) {
    switch (c) {
    case 0: return "JPEG";
    case 1: return "run-length words";
    case 2:
    case 3: return "zlib + run-length words";
    default: return "unknown";
    }
}

// Every code other than 1 and 2 reads as Huffman. Called only for sections that have audio.
const char* audioCodingName(std::int32_t c) {
    return c == 1 ? "stored" : c == 2 ? "zlib chunks" : "Huffman";
}

void printSection(const rec::Section& s) {
    const auto& h = s.header;
    // The colon appears only with a caption. The converted string is a temporary that lives until
    // the printf call ends, so its c_str() is valid here.
    std::printf("section %d%s%s\n", s.index, s.entry.caption.empty() ? "" : ": ",
                rec::gbToUtf8(s.entry.caption).c_str());
    std::printf("  bytes           %d..%d\n", s.entry.sectionStart, s.entry.sectionEnd);
    // The cast makes the argument match %lld whatever integer type the field has.
    std::printf("  frame data at   %lld\n", static_cast<long long>(s.frameDataStart));
    std::printf("  picture         %d x %d, %d frames of %d ms (%s)\n", h.frameWidth, h.frameHeight, h.frameCount,
                h.frameInterval, rec::formatPlayTime(h.frameCount, h.frameInterval).c_str());
    std::printf("  image coding    %d (%s)\n", s.settings.imageCoding, imageCodingName(s.settings.imageCoding));
    // The audio size is the distance from the audio's start to the frame data: starts at 1000 and
    // 5000 give 4000 bytes.
    if (s.hasAudio())
        std::printf("  audio           coding %d (%s), %zu bytes\n", s.settings.audioCoding,
                    audioCodingName(s.settings.audioCoding), static_cast<std::size_t>(s.frameDataStart - s.audioStart));
    else std::printf("  audio           none\n");
    std::printf("  cursor          %s\n", h.hasCursor() ? "recorded" : "not recorded");
    std::printf("  key frames      %zu:", s.keyFrames.size());
    // Prints frame@offset, as in 0@1200. The row is left open, and the newline leading the marks
    // line ends it, so the two calls belong together.
    for (const auto& k : s.keyFrames) std::printf(" %d@%d", k.frame, k.offset);
    std::printf("\n  marks           %zu\n", rec::markRecords(s.markLines).size());
    std::printf("  caption text    \"%s\"\n", rec::gbToUtf8(s.caption.captionText).c_str());
    std::printf("  window title    \"%s\"\n", rec::gbToUtf8(s.settings.windowTitleText()).c_str());
    std::printf("  play settings  ");
    // Adds name=value pairs to the row begun above; the newline after it closes the row, also when
    // there are no pairs.
    s.settings.forEachNumber([](const char* name, std::int32_t v) { std::printf(" %s=%d", name, v); });
    std::printf("\n");
}

}  // namespace

int runInfo(const Argv& argv) {
    Args args(argv, {}, {"--json"});
    const std::string file = args.onlyPositional("FILE");
    OpenRecording r = openRecording(file);
    std::vector<rec::Section> sections;
    // All sections are read before anything is printed, so an exception from reading one leaves
    // standard output empty rather than holding half a listing or broken JSON.
    for (int i = 0; i < r.layout().sectionCount(); ++i) sections.push_back(r.section(i));

    if (args.flag("--json")) {
        ordered_json j;
        // The name as text (a name in GBK bytes shows decoded).
        j["file"] = rec::fileNameText(std::filesystem::path(file).filename().string());
        j["multiSection"] = r.layout().multiSection;
        j["sectionCount"] = r.layout().sectionCount();
        // Set explicitly so that a count of zero gives an empty array, not a missing key.
        j["sections"] = ordered_json::array();
        for (const auto& s : sections) j["sections"].push_back(sectionJson(s));
        // UTF-8 as it is; a broken sequence (none should reach here) as U+FFFD.
        std::cout << j.dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
        // The JSON object is the whole output; the text listing below is not printed as well.
        return 0;
    }
    std::printf("%s player, %d section%s\n", r.layout().multiSection ? "multi-section" : "single-section",
                r.layout().sectionCount(), r.layout().sectionCount() == 1 ? "" : "s");
    for (const auto& s : sections) printSection(s);
    return 0;
}

}  // namespace rectool
