#include "tools/rectool/site/survey.h"

#include <sys/stat.h>

#include <filesystem>

#include "format/record_walk.h"
#include "format/text_encoding.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/open_recording.h"
#include "tools/rectool/pictures/poster_picture.h"
#include "tools/rectool/pictures/representative_picture.h"
#include "tools/rectool/publish/recording_title.h"
#include "tools/rectool/site/entry_timeline.h"

namespace rectool {

namespace {

// The library's message without the file's path in front: the entry names
// the file, and a site is no place for the folders it was built from.
std::string reasonText(const std::string& message, const std::string& path) {
    const std::string prefix = path + ": ";
    return rec::fileNameText(message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message);
}

}  // namespace

std::int64_t modifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

Survey surveyRecording(const std::string& path) {
    Survey s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.entry.path = path;
    s.entry.id = entryId(path);
    s.entry.file = std::filesystem::path(path).filename().string();
    s.entry.size = st.st_size;
    s.entry.modifiedNs = modifiedNs(st);
    s.entry.title = rec::fileNameText(s.entry.file);

    // A file whose tail is not a recording's (a program, a library, a picture)
    // is no concern of the site, nor is one that cannot be read.
    auto opened = rec::Recording::open(path);
    if (opened.noRecording() || opened.unreadable()) return s;
    if (!opened) {  // a tagged player whose section table does not read
        s.kind = Survey::Kind::Damaged;
        s.entry.reason = reasonText(opened.error(), path);
        return s;
    }
    const OpenRecording r{std::make_shared<const rec::Recording>(std::move(*opened))};
    s.kind = Survey::Kind::Damaged;
    s.entry.title = recordingTitle(r, path);
    if (auto problem = r.recording->problem()) {
        s.entry.reason = reasonText(*problem, path);
        return s;
    }
    const player::Timeline timeline = entryTimeline(*r.recording);
    for (int i = 0; i < r.layout().sectionCount(); ++i) {
        const rec::Section& section = r.recording->section(i);
        s.entry.sections.push_back(siteSection(timeline, i, r.recording->caption(i)));
        // Listed as playable means it plays to the end: its records are read
        // as the player reads them. One that fails part way plays up to there.
        if (s.entry.reason.empty()) {
            if (auto fault = rec::firstBadRecord(r.bytes(), section)) {
                s.entry.reason = rec::fileNameText(fault->message);
                s.entry.playsUntilMs = timeline.timeOf(i, fault->frame);
            }
        }
        s.entry.sound = s.entry.sound || section.hasAudio();
    }
    s.entry.durationMs = timeline.duration();
    s.entry.width = r.recording->section(0).header.frameWidth;
    s.entry.height = r.recording->section(0).header.frameHeight;
    // Nothing plays when the first record does not read.
    if (s.entry.playsUntilMs == 0) return s;
    try {
        s.poster = representativePicture(r).picture;
    } catch (const FileError& e) {
        // Past the damage the tenth's picture does not read: the first will.
        if (s.entry.playsUntilMs < 0) {
            s.entry.reason = rec::fileNameText(e.what());
            return s;
        }
        try {
            s.poster = pictureWithCursor(r, r.section(0), 0);
        } catch (const FileError& first) {
            s.entry.reason = rec::fileNameText(first.what());
            s.entry.playsUntilMs = -1;
            return s;
        }
    }
    s.kind = Survey::Kind::Playable;
    s.recording = r.recording;
    return s;
}

}  // namespace rectool
