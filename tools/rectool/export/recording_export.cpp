#include "tools/rectool/export/recording_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/qt_picture_drawer.h"
#include "format/audio_unpack.h"
#include "format/stream_header.h"
#include "player/idle_timeline.h"
#include "player/virtual/virtual_playback.h"
#include "tools/rectool/export/section_sound.h"
#include "tools/rectool/export/video_encoder.h"

namespace rectool {
namespace {

constexpr std::int64_t kMaxSectionMs = 24LL * 3600 * 1000;

// What the export needs to know of a section before playing it.
struct Planned {
    int index = 0;
    rec::Section section;
    std::optional<std::pair<std::int32_t, std::int32_t>> frames;  // [first, end)
    std::int64_t durationMs = 0;
    std::string title;
};

// The section's track as a WAV file's bytes; empty without one, or when it
// does not unpack (`error` then says why).
std::vector<std::uint8_t> sectionWav(const OpenRecording& r, const rec::Section& s, std::string& error) {
    if (!s.hasAudio()) return {};
    rec::MemoryAudioSink sink;
    const rec::AudioUnpackResult u = rec::unpackAudio(s.audioChunk(r.bytes()), s.settings.audioCoding, sink);
    if (u.code != 1) {
        error = u.message;
        return {};
    }
    return sink.bytes();
}

// How long a section plays as the player plays it: frames [first, end) less
// those the idle limit passes over, at the rate.
std::int64_t playedMs(const OpenRecording& r, const rec::Section& s, std::int32_t first, std::int32_t end,
                      const ExportRequest& q) {
    std::int64_t frames = end - first;
    if (q.idleLimitMs > 0) {
        std::string unread;  // said when the section is exported
        const std::vector<std::uint8_t> wav = sectionWav(r, s, unread);
        for (const player::IdleCut& cut : player::idleCuts(r.bytes(), s, wav, q.idleLimitMs))
            if (cut.from > first && cut.from < end - 1) frames -= std::min(cut.count, end - 1 - cut.from);
    }
    return std::llround(static_cast<double>(frames) * s.header.frameInterval / q.rate);
}

std::vector<Planned> plan(const OpenRecording& r, const ExportRequest& q) {
    std::vector<Planned> out;
    for (rec::Section& section : chosenSections(r, q, WithoutSection::Every)) {
        Planned p;
        p.index = section.index;
        p.section = std::move(section);
        const rec::StreamHeader& h = p.section.header;
        if (h.frameInterval <= 0 || h.frameCount <= 0)
            throw FileError(p.section.context() + ": " + std::to_string(h.frameCount) + " frames of " +
                            std::to_string(h.frameInterval) + " ms cannot be played");
        std::int32_t count = h.frameCount;
        if (q.range) {
            p.frames = std::make_pair(q.range->first, q.range->second + 1);
            count = q.range->second + 1 - q.range->first;
        }
        // A day of video is far beyond any screen recording; a file that
        // claims more would take days to encode.
        if (static_cast<std::int64_t>(count) * h.frameInterval > kMaxSectionMs)
            throw FileError(p.section.context() + ": " + std::to_string(count) + " frames of " +
                            std::to_string(h.frameInterval) + " ms last longer than a day, more than export takes");
        const std::int32_t first = p.frames ? p.frames->first : 0;
        p.durationMs = playedMs(r, p.section, first, first + count, q);
        const std::string caption = r.recording->caption(p.index);
        p.title = caption.empty() ? "Section " + std::to_string(p.index + 1) : caption;
        out.push_back(std::move(p));
    }
    return out;
}

// The section's track, decoded; empty when it has none or it cannot be read
// (said on standard error: the section is exported silent).
std::optional<PcmTrack> sectionTrack(const OpenRecording& r, const rec::Section& s) {
    if (!s.hasAudio()) return std::nullopt;
    std::string error;
    const std::vector<std::uint8_t> wav = sectionWav(r, s, error);
    if (error.empty()) {  // it unpacked
        if (auto t = decodeWav(wav, error)) return t;
    }
    std::fprintf(stderr, "rectool: %s: sound track not exported: %s\n", s.context().c_str(), error.c_str());
    return std::nullopt;
}

// Copies the area `c` of the screen into the canvas at (left, top) + c; false
// when it held those pixels already.
bool copyChanges(const rec::Image& screen, const player::Rect& c, rec::Image& canvas, int left, int top) {
    bool differs = false;
    for (int y = c.y; y < c.y + c.height; ++y) {
        const std::uint32_t* from = screen.row(y) + c.x;
        std::uint32_t* to = canvas.row(top + y) + left + c.x;
        if (!differs && std::equal(from, from + c.width, to)) continue;
        differs = true;
        std::copy_n(from, c.width, to);
    }
    return differs;
}

}  // namespace

ExportFigures exportRecording(const ExportRequest& q, const ExportProgress& progress, const std::atomic<bool>& stop) {
    OpenRecording r = openRecording(q.file);
    std::vector<Planned> sections = plan(r, q);

    // One picture size for the whole video: the largest section's; smaller
    // ones sit in the middle on their window colour, as in a larger window.
    EncodeSettings settings = q.encode;
    for (const Planned& p : sections) {
        settings.width = std::max(settings.width, p.section.header.frameWidth);
        settings.height = std::max(settings.height, p.section.header.frameHeight);
    }
    if (static_cast<std::int64_t>(settings.width) * settings.height > rec::kMaxPicturePixels)
        throw FileError(q.file + ": sections of " + std::to_string(settings.width) + " and " +
                        std::to_string(settings.height) + " pixels make a picture too large to export");
    // The sound's format: the first track's; others are converted to it. A
    // track is decoded only when its section is exported, so that one is held
    // at a time; the first is kept from here.
    std::optional<PcmTrack> firstTrack;
    std::size_t firstTrackOf = sections.size();
    if (settings.container != Container::Gif) {
        for (std::size_t i = 0; i < sections.size() && !firstTrack; ++i) {
            firstTrack = sectionTrack(r, sections[i].section);
            firstTrackOf = i;
        }
    }
    if (firstTrack) {
        settings.audio = true;
        settings.sampleRate = firstTrack->rate;
        settings.channels = firstTrack->channels;
    }
    std::int64_t totalMs = 0;
    for (const Planned& p : sections) totalMs += p.durationMs;

    VideoEncoder encoder(q.out, settings);
    if (sections.size() > 1) {
        std::int64_t at = 0;
        for (const Planned& p : sections) {
            encoder.addChapter(at, at + p.durationMs, p.title);
            at += p.durationMs;
        }
    }

    drawing::QtPictureDrawer drawer;
    ExportFigures figures;
    std::int64_t offsetMs = 0;
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Planned& p = sections[i];
        const rec::StreamHeader& h = p.section.header;
        // The picture the video shows now: the section's screen in the middle of
        // the video's picture, on the section's window colour.
        const int left = (settings.width - h.frameWidth) / 2, top = (settings.height - h.frameHeight) / 2;
        const std::uint32_t colour = 0xFF000000u | p.section.options.windowRgb;
        rec::Image canvas(settings.width, settings.height, colour);
        PcmTrack track;
        std::optional<PcmTrack> own;
        if (i == firstTrackOf) own = std::move(firstTrack);
        else if (settings.audio && i > firstTrackOf) own = sectionTrack(r, p.section);
        if (own) track = convertTrack(std::move(*own), settings.sampleRate, settings.channels);
        const std::int64_t startSample = offsetMs * settings.sampleRate / 1000;
        SoundTimeline sound(std::move(track), settings.sampleRate, settings.channels, startSample);
        auto feedSound = [&](std::int64_t untilMs) {
            if (!settings.audio) return;
            // In pieces of a second at most, so that a long silence never
            // needs more memory than that.
            const std::int64_t until = untilMs * settings.sampleRate / 1000;
            while (sound.written() < until) {
                samples.clear();
                sound.render(std::min(until, sound.written() + settings.sampleRate), samples);
                encoder.addAudio(samples.data(), samples.size() / static_cast<std::size_t>(settings.channels));
            }
        };

        player::VirtualOptions options;
        options.section = p.index;
        options.range = p.frames;
        options.overlays = q.overlays;
        options.drawer = &drawer;
        options.settledOnly = true;
        options.rate = q.rate;
        options.idleLimitMs = q.idleLimitMs;
        bool first = true;
        const player::VirtualResult result = player::playVirtually(
            r.recording, options,
            [&](const player::VirtualPicture& v) {
                // Only a picture that differs from the one before becomes a
                // video frame: a still screen costs one frame.
                const player::Rect c = first ? player::Rect{0, 0, v.screen->width, v.screen->height} : v.changed;
                const bool differs = copyChanges(*v.screen, c, canvas, left, top);
                if (!differs && !first) return;
                const std::int64_t ms = offsetMs + v.ms;
                feedSound(ms);
                const PictureArea area{left + c.x, top + c.y, c.width, c.height};
                // Each section (a chapter) starts with a key frame.
                encoder.addPicture(canvas, ms, first ? nullptr : &area, first);
                first = false;
                ++figures.pictures;
                if (progress) progress(ms, totalMs, figures.pictures);
            },
            [&](const player::SoundCommand& c) { sound.command(c.ms, c.command, c.fromMs, c.tempo); },
            [&] { return stop.load(); });
        if (stop) throw Interrupted();
        if (!result.ok) throw FileError(result.error);
        // Payloads that fail to decode are shown without their block, as in the player.
        for (const std::string& m : result.messages)
            std::fprintf(stderr, "rectool: %s: %s\n", p.section.context().c_str(), m.c_str());
        // The section lasts until its end, whatever the plan said.
        offsetMs += result.endMs;
        feedSound(offsetMs);
    }
    encoder.finish(offsetMs);
    figures.durationMs = offsetMs;
    return figures;
}

}  // namespace rectool
