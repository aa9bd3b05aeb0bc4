#include "html_export.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "args.h"
#include "encode_error.h"
#include "html_text.h"
#include "image_files.h"
#include "jpeg.h"
#include "pending_file.h"
#include "poster_picture.h"
#include "recording_title.h"
#include "relocate.h"
#include "web_player_files.h"

namespace rectool {
namespace {

constexpr int kPosterSide = 960;  // large enough for the page, small beside the recording
constexpr int kPosterQuality = 80;

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& bytes) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip: the output did not fit");
    return out;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The player's attributes: its speed, idle limit and play range.
std::string playerOptions(const HtmlExportRequest& q) {
    std::string json = "{";
    auto add = [&](const char* name, const std::string& value) {
        if (json.size() > 1) json += ',';
        json += std::string("\"") + name + "\":\"" + value + "\"";
    };
    if (q.rate != 1) add("speed", number(q.rate));
    if (q.idleLimitMs > 0) add("idle-limit", number(static_cast<double>(q.idleLimitMs) / 1000));
    if (q.range) add("range", std::to_string(q.range->first) + ":" + std::to_string(q.range->second));
    return json + "}";
}

// The sections the page plays, and whether they stay a multi-section player.
std::pair<std::vector<rec::Section>, bool> chosenSections(const OpenRecording& r, const HtmlExportRequest& q) {
    const int count = r.layout().sectionCount();
    if (q.section && (*q.section < 0 || *q.section >= count))
        throw UsageError("--section " + std::to_string(*q.section) + " is not inside 0.." + std::to_string(count - 1));
    if (q.range && !q.section && count > 1)
        throw UsageError("--range needs --section in a player of " + std::to_string(count) + " sections");
    // The page plays what the player would: a recording with a section that
    // does not read is refused as a whole, as the player refuses it.
    if (!q.section) {
        if (auto problem = r.recording->problem()) throw FileError(*problem);
    }
    std::vector<rec::Section> sections;
    if (q.section) sections.push_back(r.section(*q.section));
    else
        for (int i = 0; i < count; ++i) sections.push_back(r.section(i));
    if (q.range) {
        const auto [a, b] = *q.range;
        const std::int32_t frames = sections.front().header.frameCount;
        if (a < 0 || b < a || b >= frames)
            throw UsageError("--range " + std::to_string(a) + ":" + std::to_string(b) +
                             " is not inside 0:" + std::to_string(frames - 1));
    }
    return {std::move(sections), r.layout().multiSection && !q.section};
}

// The template with each {{NAME}} replaced by its value.
std::string fillTemplate(const std::string& page, const std::vector<std::pair<std::string, std::string*>>& values) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = page.find("{{", at);
        if (open == std::string::npos) break;
        const std::size_t close = page.find("}}", open);
        if (close == std::string::npos) break;
        out.append(page, at, open - at);
        const std::string name = page.substr(open + 2, close - open - 2);
        bool known = false;
        for (const auto& [key, value] : values) {
            if (key == name) {
                out += *value;
                known = true;
            }
        }
        if (!known) out.append(page, open, close + 2 - open);
        at = close + 2;
    }
    out.append(page, at);
    return out;
}

std::string readText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

HtmlExportFigures exportHtml(const HtmlExportRequest& q) {
    OpenRecording r = openRecording(q.file);
    auto [sections, multi] = chosenSections(r, q);
    std::vector<std::uint8_t> recording;
    try {
        recording = rec::bundleSections({}, r.bytes(), sections, multi);
    } catch (const rec::FormatError& e) {
        throw FileError(e.what());
    }

    const rec::Image first = pictureWithCursor(r, sections.front(), q.range ? q.range->first : 0);
    std::string poster = dataUrl("image/jpeg", rec::encodeJpeg(scaledToFit(first, kPosterSide), kPosterQuality));
    std::string title = htmlText(recordingTitle(r, q.file));
    std::string options = playerOptions(q);
    const std::string page = readText(webPlayerFile("recplay-standalone.html"));
    const std::vector<std::uint8_t> script = readWholeFile(webPlayerFile("recplay-player.js"));
    EmbeddedBytes scriptText = embedBytes(gzip(script));
    EmbeddedBytes recordingText = embedBytes(recording);
    const std::string html = fillTemplate(page, {{"TITLE", &title},
                                                 {"POSTER", &poster},
                                                 {"OPTIONS", &options},
                                                 {"SCRIPT", &scriptText.text},
                                                 {"SCRIPT_KINDS", &scriptText.kinds},
                                                 {"RECORDING", &recordingText.text},
                                                 {"RECORDING_KINDS", &recordingText.kinds}});

    // Written under a temporary name beside it and renamed: a failed export
    // leaves no page behind, nor half of one.
    try {
        PendingFile pending(q.out);
        {
            std::ofstream out(pending.path(), std::ios::binary | std::ios::trunc);
            out.write(html.data(), static_cast<std::streamsize>(html.size()));
            out.close();
            if (!out) throw FileError("cannot write " + q.out);
        }
        pending.commit();
    } catch (const EncodeError& e) {
        throw FileError(e.what());
    }
    return {static_cast<std::int64_t>(recording.size()), static_cast<std::int64_t>(html.size())};
}

}  // namespace rectool
