#include "tools/rectool/media/page_text_index.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "player/timeline.h"
#include "screen_text/recording_text.h"
#include "screen_text/text_json.h"
#include "tools/rectool/media/text_reading_progress.h"

namespace rectool {
namespace {

using screen_text::ScreenText;

// Readers on every processor but not more than four: each holds a second's
// worth of language data, and a lesson has few sections.
int readingJobs() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

}  // namespace

std::string pageTextIndex(const PlayRequest& q, const screen_text::TextOptions& options,
                          const std::atomic<bool>& stop) {
    const OpenRecording r = openRecording(q.file);
    const std::vector<rec::Section> chosen = chosenSections(r, q, WithoutSection::Every);
    std::vector<int> sections;
    if (q.section) sections.push_back(*q.section);
    else
        for (int i = 0; i < static_cast<int>(chosen.size()); ++i) sections.push_back(i);

    std::int64_t totalFrames = 0;
    for (const rec::Section& s : chosen) totalFrames += s.header.frameCount;
    TextReadingProgress progress(totalFrames);
    const std::vector<screen_text::SectionText> read = screen_text::readRecordingText(
        *r.recording, sections, options, readingJobs(), [&](std::int64_t frames) { progress.add(frames); }, &stop);
    progress.end();
    if (stop) throw Interrupted();

    // The page's recording: the sections chosen, the range in the first.
    std::vector<player::SectionShape> shapes;
    for (const rec::Section& s : chosen) shapes.push_back({s.header.frameCount, s.header.frameInterval});
    const player::Timeline timeline(std::move(shapes), q.playRange());
    std::vector<ScreenText> texts;
    for (std::size_t n = 0; n < read.size(); ++n) {
        if (read[n].error) std::fprintf(stderr, "rectool: %s; its text is left out\n", read[n].error->c_str());
        for (ScreenText t : read[n].texts) {
            // Only what is on screen while the page plays.
            if (!timeline.momentOf(static_cast<int>(n), t.startMs, t.endMs)) continue;
            t.section = static_cast<int>(n);
            texts.push_back(std::move(t));
        }
    }
    return screen_text::textsJsonText(texts, -1);
}

}  // namespace rectool
