/*
 * Writes an entry's folder in steps: the pictures first, the page later, or the pictures taken
 * over from another copy of the site. Each step finds the folder through entryFolder, so they meet
 * in the same place. The page names its poster and script by relative URLs, so the poster must be
 * in the folder and the player's script at the site's root.
 */
#include "tools/rectool/site/entry_files.h"

#include <cstdio>
#include <filesystem>

#include "format/jpeg.h"
#include "screen_text/text_json.h"
#include "tools/rectool/common/errors.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/export/recording_export.h"
#include "tools/rectool/pictures/poster_picture.h"
#include "tools/rectool/publish/self_playing_page.h"
#include "tools/rectool/publish/web_player_files.h"
#include "tools/rectool/site/lesson_blocks.h"
#include "tools/rectool/site/site_pages.h"
#include "tools/rectool/site/staging_folder.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

constexpr int kPosterSide = 640;
constexpr int kPosterQuality = 80;

}  // namespace

void writeEntryPictures(SiteEntry& e, const rec::Image& poster, const std::string& site, bool mp4,
                        const std::atomic<bool>& stop) {
    const fs::path folder = fs::path(site) / entryFolder(e);
    fs::create_directories(folder);
    // The poster is written before the MP4 is tried, so an export that fails or is stopped still
    // leaves it there.
    writeWholeFile((folder / "poster.jpg").string(), rec::encodeJpeg(scaledToFit(poster, kPosterSide), kPosterQuality),
                   WholeFileWriter::Flush::WithItsFolder);
    if (!mp4) return;
    ExportRequest q;
    q.file = e.path;
    q.out = (folder / mp4Name(e)).string();
    q.encode.container = Container::Mp4;
    try {
        exportRecording(q, {}, stop);
        // Set only once the export has returned; after a failure the flag stays as it came in.
        e.mp4 = true;
    } catch (const Interrupted&) {
        // Passed on, so that a stop ends the caller's work too and is not reported as a recording
        // without an MP4.
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rectool: %s: no MP4: %s\n", e.path.c_str(), error.what());
    }
}

void writeEntryPage(const SiteEntry& e, rec::Bytes file, const std::string& site) {
    const fs::path folder = fs::path(site) / entryFolder(e);
    fs::create_directories(folder);
    // The script's URL climbs two folders, from r/ID to the site's root. The policy has to be the
    // one for files beside the page: the default would block both that script and poster.jpg. With
    // no text languages the index is empty and the page gets no texts element.
    const std::string page = selfPlayingPage({
        .title = e.title,
        .nav = entryNav(),
        .aside = entryAside(e),
        .poster = "poster.jpg",
        .options = "{}",
        .playerScript = loadedPlayerScript("../../recplay-player.js"),
        .policy = kWithFilesBeside,
        .recording = file,
        .textIndex = e.textLanguages.empty() ? std::string() : screen_text::textsJsonText(e.texts, -1),
    });
    writeWholeFile((folder / "index.html").string(), page, WholeFileWriter::Flush::WithItsFolder);
}

void linkEntryPictures(const SiteEntry& e, const std::string& from, const std::string& to) {
    const fs::path folder = fs::path(to) / entryFolder(e);
    linkTree((fs::path(from) / entryFolder(e)).string(), folder.string());
    // What the text made goes with it.
    std::vector<fs::path> text = {folder / "index.html", folder / kTextsFile};
    // The names are collected first and removed after the walk, since a directory iterator need
    // not cope with its folder changing. Removing a file that is not there is no error, so an
    // entry without texts passes too.
    for (const auto& file : fs::directory_iterator(folder))
        if (file.path().filename().string().rfind("moments-", 0) == 0) text.push_back(file.path());
    for (const fs::path& file : text) fs::remove(file);
}

}  // namespace rectool
