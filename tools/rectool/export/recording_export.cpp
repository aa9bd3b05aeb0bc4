#include "tools/rectool/export/recording_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "drawing/qt_picture_drawer.h"
#include "format/audio_unpack.h"
#include "format/stream_header.h"
#include "player/timeline.h"
#include "player/virtual/virtual_playback.h"
#include "tools/rectool/export/section_sound.h"
#include "tools/rectool/export/video_encoder.h"

namespace rectool {
namespace {

constexpr std::int64_t kMaxSectionMs = 24LL * 3600 * 1000;
// Enough of a track to hold its header.
constexpr std::size_t kTrackHead = 64 * 1024;

// What the export plays: the sections chosen, one after another (section i
// of the timeline is the recording's sections[i]), and their titles.
struct Plan {
    std::vector<int> sections;
    std::vector<std::string> titles;
    player::Timeline timeline;
};

Plan plan(const OpenRecording& r, const ExportRequest& q) {
    Plan p;
    p.sections = chosenSectionIndexes(r, q, WithoutSection::Every);
    std::vector<player::SectionShape> shapes;
    for (int index : p.sections) {
        const rec::Section& s = r.recording->section(index);
        const rec::StreamHeader& h = s.header;
        if (h.frameInterval <= 0 || h.frameCount <= 0)
            throw FileError(s.context() + ": " + std::to_string(h.frameCount) + " frames of " +
                            std::to_string(h.frameInterval) + " ms cannot be played");
        shapes.push_back({h.frameCount, h.frameInterval});
        const std::string caption = r.recording->caption(index);
        p.titles.push_back(caption.empty() ? "Section " + std::to_string(index + 1) : caption);
    }
    p.timeline = player::Timeline(std::move(shapes), q.playRange(), q.rate, q.idleLimitMs);
    for (int i = 0; i < p.timeline.sectionCount(); ++i) {
        // A day of video is far beyond any screen recording; a file that
        // claims more would take days to encode.
        if (p.timeline.sectionLength(i) > kMaxSectionMs) {
            const player::Timeline& t = p.timeline;
            throw FileError(r.recording->section(p.sections[static_cast<std::size_t>(i)]).context() + ": " +
                            std::to_string(t.endFrame(i) - t.firstFrame(i)) + " frames of " +
                            std::to_string(t.shape(i).interval) + " ms last longer than a day, more than export takes");
        }
    }
    return p;
}

// The sound's format: that of the first track whose header tells it; others
// are converted to it. Only the tracks' heads are read here: each track is
// unpacked once, by the player when its section opens.
std::optional<TrackFormat> soundFormat(const OpenRecording& r, const Plan& p) {
    for (int index : p.sections) {
        const rec::Section& s = r.recording->section(index);
        if (!s.hasAudio()) continue;
        const std::vector<std::uint8_t> head =
            rec::unpackAudioHead(s.audioChunk(r.bytes()), s.settings.audioCoding, kTrackHead);
        if (auto format = wavFormat(head)) return format;
    }
    return std::nullopt;
}

// Copies the area `c` of the screen into the canvas at (left, top) + c and
// lists where the canvas changed, in its own coordinates: a rectangle for each
// run of rows that differ (runs less than kJoin rows apart joined), as wide as
// their differences. A typed letter and the cursor across the screen are two
// small areas to convert, not the large one around both.
void copyChanges(const rec::Image& screen, const rec::Rect& c, rec::Image& canvas, int left, int top,
                 std::vector<rec::Rect>& changed) {
    constexpr int kJoin = 16;
    changed.clear();
    int runTop = -1, runBottom = 0, runLeft = 0, runRight = 0;
    const auto close = [&] {
        if (runTop >= 0) changed.push_back({left + runLeft, top + runTop, runRight - runLeft, runBottom - runTop});
    };
    for (int y = c.y; y < c.y + c.height; ++y) {
        const std::uint32_t* from = screen.row(y) + c.x;
        std::uint32_t* to = canvas.row(top + y) + left + c.x;
        // Most rows of the area are as they were: the C library compares them fastest.
        if (std::memcmp(from, to, static_cast<std::size_t>(c.width) * 4) == 0) continue;
        const auto first = std::mismatch(from, from + c.width, to);
        const int x0 = c.x + static_cast<int>(first.first - from);
        int x1 = c.x + c.width;
        while (from[x1 - 1 - c.x] == to[x1 - 1 - c.x]) --x1;
        std::copy(from + (x0 - c.x), from + (x1 - c.x), to + (x0 - c.x));
        if (runTop >= 0 && y - runBottom < kJoin) {
            runBottom = y + 1;
            runLeft = std::min(runLeft, x0);
            runRight = std::max(runRight, x1);
            continue;
        }
        close();
        runTop = y, runBottom = y + 1, runLeft = x0, runRight = x1;
    }
    close();
}

}  // namespace

ExportFigures exportRecording(const ExportRequest& q, const ExportProgress& progress, const std::atomic<bool>& stop) {
    OpenRecording r = openRecording(q.file);
    Plan p = plan(r, q);
    player::Timeline& timeline = p.timeline;

    // One picture size for the whole video: the largest section's; smaller
    // ones sit in the middle on their window colour, as in a larger window.
    EncodeSettings settings = q.encode;
    for (int i = 0; i < timeline.sectionCount(); ++i) {
        const rec::StreamHeader& h = r.recording->section(p.sections[static_cast<std::size_t>(i)]).header;
        settings.width = std::max(settings.width, h.frameWidth);
        settings.height = std::max(settings.height, h.frameHeight);
    }
    if (static_cast<std::int64_t>(settings.width) * settings.height > rec::kMaxPicturePixels)
        throw FileError(q.file + ": sections of " + std::to_string(settings.width) + " and " +
                        std::to_string(settings.height) + " pixels make a picture too large to export");
    if (settings.container != Container::Gif) {
        if (const auto format = soundFormat(r, p)) {
            settings.audio = true;
            settings.sampleRate = format->rate;
            settings.channels = format->channels;
        }
    }

    VideoEncoder encoder(q.out, settings);
    // Each section a chapter; how long each plays under the idle limit is
    // known once it has opened, so their times are set at the end.
    const bool chapters = timeline.sectionCount() > 1;
    if (chapters)
        for (int i = 0; i < timeline.sectionCount(); ++i)
            encoder.addChapter(timeline.playedStart(i), timeline.playedStart(i + 1),
                               p.titles[static_cast<std::size_t>(i)]);

    drawing::QtPictureDrawer drawer;
    ExportFigures figures;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < timeline.sectionCount(); ++i) {
        const int index = p.sections[static_cast<std::size_t>(i)];
        const rec::Section& section = r.recording->section(index);
        const rec::StreamHeader& h = section.header;
        const std::int64_t offsetMs = timeline.playedStart(i);
        // The picture the video shows now: the section's screen in the middle of
        // the video's picture, on the section's window colour.
        const int left = (settings.width - h.frameWidth) / 2, top = (settings.height - h.frameHeight) / 2;
        const std::uint32_t colour = 0xFF000000u | section.options.windowRgb;
        rec::Image canvas(settings.width, settings.height, colour);
        const std::int64_t startSample = offsetMs * settings.sampleRate / 1000;
        // Silence until the opening hands over the track.
        std::optional<SoundTimeline> sound(std::in_place, PcmTrack{}, settings.sampleRate, settings.channels,
                                           startSample);
        auto feedSound = [&](std::int64_t untilMs) {
            if (!settings.audio) return;
            // In pieces of a second at most, so that a long silence never
            // needs more memory than that.
            const std::int64_t until = untilMs * settings.sampleRate / 1000;
            while (sound->written() < until) {
                samples.clear();
                sound->render(std::min(until, sound->written() + settings.sampleRate), samples);
                encoder.addAudio(samples.data(), samples.size() / static_cast<std::size_t>(settings.channels));
            }
        };

        player::VirtualOptions options;
        options.section = index;
        if (timeline.ranged(i)) options.range = std::make_pair(timeline.firstFrame(i), timeline.endFrame(i));
        options.overlays = q.overlays;
        options.drawer = &drawer;
        options.settledOnly = true;
        options.rate = q.rate;
        options.idleLimitMs = q.idleLimitMs;
        // The opening's track and idle cuts, as the player unpacked and worked
        // them out: the sound laid out, the section's length known.
        options.onOpened = [&](const player::OpenedSection& opened) {
            timeline.setCuts(i, {opened.cuts.begin(), opened.cuts.end()});
            PcmTrack track;
            if (settings.audio && !opened.track.empty()) {
                std::string error;
                if (auto decoded = decodeWav(opened.track, error))
                    track = convertTrack(std::move(*decoded), settings.sampleRate, settings.channels);
                else
                    std::fprintf(stderr, "rectool: %s: sound track not exported: %s\n", section.context().c_str(),
                                 error.c_str());
            }
            sound.emplace(std::move(track), settings.sampleRate, settings.channels, startSample);
        };
        bool first = true;
        std::vector<rec::Rect> changed;
        const player::VirtualResult result = player::playVirtually(
            r.recording, options,
            [&](const player::VirtualPicture& v) {
                // Only a picture that differs from the one before becomes a
                // video frame: a still screen costs one frame.
                const rec::Rect c = first ? rec::Rect{0, 0, v.screen->width, v.screen->height} : v.changed;
                copyChanges(*v.screen, c, canvas, left, top, changed);
                if (changed.empty() && !first) return;
                const std::int64_t ms = offsetMs + v.ms;
                feedSound(ms);
                // Each section (a chapter) starts with a key frame.
                encoder.addPicture(canvas, ms, first ? nullptr : &changed, first);
                first = false;
                ++figures.pictures;
                if (progress) progress(ms, timeline.playedDuration(), figures.pictures);
            },
            [&](const player::SoundCommand& c) { sound->command(c.ms, c.command, c.fromMs, c.tempo); },
            [&] { return stop.load(); });
        if (stop) throw Interrupted();
        if (!result.ok) throw FileError(result.error);
        // Payloads that fail to decode are shown without their block, as in the player.
        for (const std::string& m : result.messages)
            std::fprintf(stderr, "rectool: %s: %s\n", section.context().c_str(), m.c_str());
        if (result.endMs != timeline.playedLength(i))
            throw std::logic_error(section.context() + " played " + std::to_string(result.endMs) +
                                   " ms where its timeline has " + std::to_string(timeline.playedLength(i)));
        feedSound(timeline.playedStart(i + 1));
    }
    if (chapters)
        for (int i = 0; i < timeline.sectionCount(); ++i)
            encoder.moveChapter(static_cast<std::size_t>(i), timeline.playedStart(i), timeline.playedStart(i + 1));
    encoder.finish(timeline.playedDuration());
    figures.durationMs = timeline.playedDuration();
    return figures;
}

}  // namespace rectool
