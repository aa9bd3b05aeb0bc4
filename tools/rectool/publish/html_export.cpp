#include "tools/rectool/publish/html_export.h"

#include <cstdio>

#include "format/jpeg.h"
#include "format/writer/relocate.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/pictures/poster_picture.h"
#include "tools/rectool/publish/html_text.h"
#include "tools/rectool/publish/recording_title.h"
#include "tools/rectool/publish/self_playing_page.h"

namespace rectool {
namespace {

constexpr int kPosterSide = 960;  // large enough for the page, small beside the recording
constexpr int kPosterQuality = 80;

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

}  // namespace

HtmlExportFigures exportHtml(const HtmlExportRequest& q) {
    OpenRecording r = openRecording(q.file);
    // The page plays what the player would: a recording with a section that
    // does not read is refused as a whole, as the player refuses it.
    const std::vector<rec::Section> sections = chosenSections(r, q, WithoutSection::Every);
    const bool multi = r.layout().multiSection && !q.section;
    std::vector<std::uint8_t> recording;
    try {
        recording = rec::bundleSections({}, r.bytes(), sections, multi);
    } catch (const rec::FormatError& e) {
        throw FileError(e.what());
    }

    const rec::Image first = pictureWithCursor(r, sections.front(), q.range ? q.range->first : 0);
    const std::string html = selfPlayingPage({
        .title = recordingTitle(r, q.file),
        .poster = dataUrl("image/jpeg", rec::encodeJpeg(scaledToFit(first, kPosterSide), kPosterQuality)),
        .options = playerOptions(q),
        .playerScript = carriedPlayerScript(),
        .recording = recording,
        .textIndex = q.textIndex,
    });
    writeWholeFile(q.out, html);
    return {static_cast<std::int64_t>(recording.size()), static_cast<std::int64_t>(html.size())};
}

}  // namespace rectool
