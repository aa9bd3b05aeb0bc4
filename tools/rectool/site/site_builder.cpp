#include "tools/rectool/site/site_builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "format/jpeg.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/whole_file.h"
#include "tools/rectool/export/recording_export.h"
#include "tools/rectool/pictures/poster_picture.h"
#include "tools/rectool/publish/self_playing_page.h"
#include "tools/rectool/publish/web_player_files.h"
#include "tools/rectool/site/site_pages.h"
#include "tools/rectool/site/staging_folder.h"
#include "tools/rectool/site/survey.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCatalogue = "catalogue.json";
constexpr int kPosterSide = 640;
constexpr int kPosterQuality = 80;

// The entries of the site in `folder`, none when it has no catalogue. A
// folder with something else in it is not ours to replace.
std::vector<SiteEntry> readCatalogue(const std::string& folder, bool mustExist) {
    std::error_code ec;
    const fs::path file = fs::path(folder) / kCatalogue;
    if (!fs::exists(file, ec)) {
        if (mustExist) throw FileError(folder + " is not a site rectool made (it has no " + kCatalogue + ")");
        if (fs::exists(folder, ec) && !fs::is_empty(folder, ec))
            throw FileError(folder + " holds files and is not a site rectool made: name a new or empty folder");
        return {};
    }
    std::vector<SiteEntry> entries;
    try {
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in);
        for (const auto& e : j.at("entries")) entries.push_back(entryFromJson(e));
    } catch (const nlohmann::json::exception& e) {
        throw FileError(file.string() + ": " + e.what());
    }
    return entries;
}

// The index, the catalogue and the player's files: written once for the site.
void writeSiteFiles(const std::string& folder, std::vector<SiteEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const SiteEntry& a, const SiteEntry& b) {
        return a.title != b.title ? a.title < b.title : a.path < b.path;
    });
    nlohmann::json catalogue = {{"version", 1}, {"entries", nlohmann::json::array()}};
    for (const SiteEntry& e : entries) catalogue["entries"].push_back(toJson(e));
    writeWholeFile(folder + "/" + kCatalogue, [&] {
        const std::string text = catalogue.dump(1);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    const std::string index = siteIndexPage(entries);
    writeWholeFile(folder + "/index.html", std::vector<std::uint8_t>(index.begin(), index.end()));
    for (const char* name : {"recplay-player.js", "recplay-site.js", "recplay-site.css"})
        fs::copy_file(webPlayerFile(name), fs::path(folder) / name, fs::copy_options::overwrite_existing);
}

// An entry's folder: its page (which carries the file's bytes as the survey read
// them, so that the page and the catalogue's size and time agree), its poster
// and the MP4.
void writeEntryFiles(SiteEntry& e, const rec::Image& poster, rec::Bytes file, const std::string& site, bool mp4,
                     const std::atomic<bool>& stop) {
    const fs::path folder = fs::path(site) / entryFolder(e);
    fs::create_directories(folder);
    writeWholeFile((folder / "poster.jpg").string(), rec::encodeJpeg(scaledToFit(poster, kPosterSide), kPosterQuality));
    if (mp4) {
        ExportRequest q;
        q.file = e.path;
        q.out = (folder / mp4Name(e)).string();
        q.encode.container = Container::Mp4;
        try {
            exportRecording(q, {}, stop);
            e.mp4 = true;
        } catch (const Interrupted&) {
            throw;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "rectool: %s: no MP4: %s\n", e.path.c_str(), error.what());
        }
    }
    const std::string page = selfPlayingPage({
        .title = e.title,
        .nav = entryNav(),
        .aside = entryAside(e),
        .poster = "poster.jpg",
        .options = "{}",
        .playerScript = loadedPlayerScript("../../recplay-player.js"),
        .policy = kWithFilesBeside,
        .recording = file,
    });
    writeWholeFile((folder / "index.html").string(), std::string_view(page));
}

// Every regular file under the folders, by absolute path, the site's own
// output (and its versions beside it) left out.
std::vector<std::string> filesUnder(const std::vector<std::string>& folders, const std::string& out) {
    const fs::path site = fs::absolute(out).lexically_normal();
    const std::string siteName =
        site.has_filename() ? site.filename().string() : site.parent_path().filename().string();
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) throw UsageError(folder + " is not a folder");
        const fs::path root = fs::canonical(folder);
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        for (; it != end; it.increment(ec)) {
            if (ec) throw FileError(root.string() + ": " + ec.message());  // else the rest would count as removed
            const fs::path p = it->path();
            const std::string name = p.filename().string();
            if (it->is_directory(ec) && (fs::equivalent(p, site, ec) || name.rfind("." + siteName + ".", 0) == 0)) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(ec)) files.push_back(p.string());
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// A file unchanged since the site last read it, with its folder still there.
bool unchanged(const SiteEntry& old, const std::string& path, bool mp4, const std::string& oldSite) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (old.size != st.st_size || old.modifiedNs != modifiedNs(st)) return false;
    if (!old.hasPage()) return true;
    std::error_code ec;
    return (old.mp4 || !mp4) && fs::exists(fs::path(oldSite) / entryFolder(old) / "index.html", ec);
}

}  // namespace

SiteFigures buildSite(const SiteRequest& q, const SiteProgress& progress, const std::atomic<bool>& stop) {
    std::map<std::string, SiteEntry> before;
    for (SiteEntry& e : readCatalogue(q.out, false)) before.emplace(e.path, std::move(e));
    const std::vector<std::string> files = filesUnder(q.folders, q.out);
    StagingFolder staging(q.out);

    std::vector<std::optional<SiteEntry>> results(files.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> redone{0};
    std::mutex lock;
    int done = 0;
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (std::size_t i = next++; i < files.size() && !stop && !failed; i = next++) {
            try {
                const std::string& path = files[i];
                const auto old = before.find(path);
                if (old != before.end() && unchanged(old->second, path, q.mp4, q.out)) {
                    if (old->second.hasPage())
                        linkTree((fs::path(q.out) / entryFolder(old->second)).string(),
                                 (fs::path(staging.path()) / entryFolder(old->second)).string());
                    results[i] = old->second;
                } else {
                    Survey s = surveyRecording(path);
                    if (s.kind == Survey::Kind::Playable)
                        writeEntryFiles(s.entry, s.poster, s.recording->bytes(), staging.path(), q.mp4, stop);
                    if (s.kind != Survey::Kind::NotARecording) {
                        results[i] = std::move(s.entry);
                        ++redone;
                    }
                }
                std::lock_guard<std::mutex> hold(lock);
                if (progress) progress(++done, static_cast<int>(files.size()), path);
            } catch (...) {
                std::lock_guard<std::mutex> hold(lock);
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> workers;
    for (int j = 1; j < std::max(1, q.jobs); ++j) workers.emplace_back(work);
    work();
    for (std::thread& t : workers) t.join();
    if (failure) std::rethrow_exception(failure);
    if (stop) throw Interrupted();

    SiteFigures f;
    std::vector<SiteEntry> entries;
    for (auto& r : results) {
        if (!r) continue;
        before.erase(r->path);
        f.damaged += r->damaged() ? 1 : 0;
        entries.push_back(std::move(*r));
    }
    f.recordings = static_cast<int>(entries.size());
    f.redone = redone;
    f.removed = static_cast<int>(before.size());
    writeSiteFiles(staging.path(), std::move(entries));
    staging.commit();
    return f;
}

SiteFigures mergeSites(const SiteMerge& q, const std::atomic<bool>& stop) {
    if (q.sites.empty()) throw UsageError("--merge takes the sites to merge");
    readCatalogue(q.out, false);  // refuses a folder that is not ours
    StagingFolder staging(q.out);
    std::map<std::string, SiteEntry> entries;
    for (const std::string& site : q.sites) {
        for (SiteEntry& e : readCatalogue(site, true)) {
            if (stop) throw Interrupted();
            if (entries.count(e.id)) continue;  // the same file in two shards: the first one's
            if (e.hasPage())
                linkTree((fs::path(site) / entryFolder(e)).string(),
                         (fs::path(staging.path()) / entryFolder(e)).string());
            entries.emplace(e.id, std::move(e));
        }
    }
    SiteFigures f;
    std::vector<SiteEntry> list;
    for (auto& [id, e] : entries) {
        f.damaged += e.damaged() ? 1 : 0;
        list.push_back(std::move(e));
    }
    f.recordings = static_cast<int>(list.size());
    if (stop) throw Interrupted();
    writeSiteFiles(staging.path(), std::move(list));
    staging.commit();
    return f;
}

}  // namespace rectool
