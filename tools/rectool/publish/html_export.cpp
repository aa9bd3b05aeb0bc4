#include "html_export.h"

#include <cstdio>

#include "args.h"
#include "html_text.h"
#include "image_files.h"
#include "jpeg.h"
#include "poster_picture.h"
#include "recording_title.h"
#include "relocate.h"
#include "self_playing_page.h"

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

// The sections the page plays, and whether they stay a multi-section player.
std::pair<std::vector<rec::Section>, bool> chosenSections(const OpenRecording& r, const HtmlExportRequest& q) {
    const int count = r.layout().sectionCount();
    if (q.section) checkSectionExists(*r.recording, *q.section);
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
    const std::string html = selfPlayingPage({
        .title = recordingTitle(r, q.file),
        .poster = dataUrl("image/jpeg", rec::encodeJpeg(scaledToFit(first, kPosterSide), kPosterQuality)),
        .options = playerOptions(q),
        .playerScript = carriedPlayerScript(),
        .recording = recording,
    });
    // A failed export leaves no page behind, nor half of one.
    writeFileAtomically(q.out, html);
    return {static_cast<std::int64_t>(recording.size()), static_cast<std::int64_t>(html.size())};
}

}  // namespace rectool
