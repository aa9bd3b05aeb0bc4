#include "tools/rectool/site/site_builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "screen_text/line_reader.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/whole_file.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/publish/web_player_files.h"
#include "tools/rectool/site/entries_script.h"
#include "tools/rectool/site/entry_files.h"
#include "tools/rectool/site/entry_text.h"
#include "tools/rectool/site/reading_pool.h"
#include "tools/rectool/site/search_index.h"
#include "tools/rectool/site/site_catalogue.h"
#include "tools/rectool/site/site_pages.h"
#include "tools/rectool/site/staging_folder.h"
#include "tools/rectool/site/survey.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

// The index's order.
bool listedBefore(const SiteEntry& a, const SiteEntry& b) {
    return a.title != b.title ? a.title < b.title : a.path < b.path;
}

// The index, the catalogue and the player's files: written once for the
// site, the entries in the index's order.
void writeSiteFiles(const std::string& folder, const std::vector<SiteEntry>& entries, std::uint32_t fragments) {
    writeCatalogue(folder, entries, fragments);
    constexpr auto staged = WholeFileWriter::Flush::WithItsFolder;
    writeWholeFile(folder + "/index.html", siteIndexPage(entries, fragments), staged);
    writeWholeFile(folder + "/" + kEntriesScript, entriesScript(entries), staged);
    for (const char* name : {"recplay-player.js", "recplay-site.js", "recplay-site.css"})
        writeWholeFile(folder + "/" + name, readWholeFile(webPlayerFile(name)), staged);
}

// What the search index needs of the site before: its F and its entries'
// blocks.
SiteCatalogue indexBefore(const SiteCatalogue& c) {
    SiteCatalogue index;
    index.fragments = c.fragments;
    for (const SiteEntry& e : c.entries) {
        if (!e.blocks || !e.blocks->count) continue;
        SiteEntry kept;
        kept.id = e.id;
        kept.blocks = e.blocks;
        index.entries.push_back(std::move(kept));
    }
    return index;
}

// Every regular file under the folders of the share asked for, by absolute
// path, the site's own output (and its versions beside it) left out.
std::vector<std::string> filesUnder(const std::vector<std::string>& folders, const std::string& out,
                                    const Shard& shard) {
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
            if (it->is_regular_file(ec) && inShard(p.lexically_relative(root).generic_string(), shard))
                files.push_back(p.string());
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

// What a run does with a file.
enum class Plan {
    Keep,      // unchanged, its text as asked: its folder is linked
    ReadText,  // unchanged, but its text is to be read (or dropped): its page is written again
    Survey,    // new or changed
};

// One run of buildSite: the files, what becomes of each, and the figures.
class SiteRun {
public:
    SiteRun(const SiteRequest& q, std::map<std::string, SiteEntry>& before, std::vector<std::string> files,
            const SiteProgress& progress, const std::atomic<bool>& stop)
        : q_(q), before_(before), files_(std::move(files)), progress_(progress), stop_(stop) {
        report_.total = static_cast<int>(files_.size());
        results_.resize(files_.size());
        text_.languages = q.textLanguages;
        for (const std::string& path : files_) plans_.push_back(plan(path));
    }

    // Whether any text is to be read (before anything is written, the
    // languages are then checked by making the first reader).
    bool readsText() const {
        return !q_.textLanguages.empty() &&
               std::any_of(plans_.begin(), plans_.end(), [](Plan p) { return p != Plan::Keep; });
    }

    // Builds the entries' folders in `staging`.
    void run(const std::string& staging, std::unique_ptr<screen_text::LineReader> firstReader) {
        staging_ = staging;
        pool_.emplace(q_.jobs, q_.textLanguages, std::move(firstReader), stop_);
        pool_->run(files_.size(), [this](std::size_t i) { doFile(i); });
    }

    // The entries, and the figures but for those of the site's folder.
    std::vector<SiteEntry> entries(SiteFigures& f) {
        std::vector<SiteEntry> list;
        for (auto& r : results_) {
            if (!r) continue;
            before_.erase(r->path);
            f.damaged += r->damaged() ? 1 : 0;
            list.push_back(std::move(*r));
        }
        f.recordings = static_cast<int>(list.size());
        f.redone = redone_;
        f.textRead = textRead_;
        f.removed = static_cast<int>(before_.size());
        return list;
    }

private:
    Plan plan(const std::string& path) const {
        const auto old = before_.find(path);
        if (old == before_.end() || !unchanged(old->second, path, q_.mp4, q_.out)) return Plan::Survey;
        const SiteEntry& e = old->second;
        return !e.hasPage() || e.textLanguages == q_.textLanguages ? Plan::Keep : Plan::ReadText;
    }

    void doFile(std::size_t i) {
        const std::string& path = files_[i];
        Plan p = plans_[i];
        std::shared_ptr<const rec::Recording> recording;
        SiteEntry entry;
        if (p == Plan::ReadText) {
            entry = before_.at(path);
            entry.blocks.reset();
            auto opened = rec::Recording::open(path);
            if (opened) recording = std::make_shared<const rec::Recording>(std::move(*opened));
            else p = Plan::Survey;  // it no longer reads as it did
        }
        if (p == Plan::Keep) {
            const SiteEntry& old = before_.at(path);
            if (old.hasPage())
                linkTree((fs::path(q_.out) / entryFolder(old)).string(),
                         (fs::path(staging_) / entryFolder(old)).string());
            results_[i] = old;
            fileDone(path);
            return;
        }
        if (p == Plan::ReadText) {
            linkEntryPictures(entry, q_.out, staging_);
        } else {
            Survey s = surveyRecording(path);
            if (s.kind == Survey::Kind::NotARecording) {
                fileDone(path);
                return;
            }
            ++redone_;
            if (s.kind != Survey::Kind::Playable) {
                results_[i] = std::move(s.entry);
                fileDone(path);
                return;
            }
            writeEntryPictures(s.entry, s.poster, staging_, q_.mp4, stop_);
            entry = std::move(s.entry);
            recording = std::move(s.recording);
        }
        readText(i, std::move(entry), std::move(recording));
    }

    // The entry's text read section by section on the pool, then its page
    // written; at once when no text is asked for.
    void readText(std::size_t i, SiteEntry entry, std::shared_ptr<const rec::Recording> recording) {
        entry.texts.clear();
        entry.textLanguages = q_.textLanguages;
        entry.textsToWrite = !q_.textLanguages.empty();  // to its folder with its moment blocks (search_index.h)
        auto text = std::make_shared<EntryText>(recording, entry);
        if (q_.textLanguages.empty() || text->parts().empty()) {
            writeEntryPage(entry, recording->bytes(), staging_);
            results_[i] = std::move(entry);
            fileDone(files_[i]);
            return;
        }
        addTextFrames(text->frames());
        auto waiting = std::make_shared<SiteEntry>(std::move(entry));
        for (std::size_t n = 0; n < text->parts().size(); ++n) {
            pool_->add([this, i, n, text, waiting](screen_text::LineReader& reader) {
                if (!text->read(n, reader, text_, frameRead_, stop_)) return;
                waiting->texts = text->texts();
                writeEntryPage(*waiting, text->recording().bytes(), staging_);
                ++textRead_;
                results_[i] = std::move(*waiting);
                fileDone(files_[i]);
            });
        }
    }

    void fileDone(const std::string& path) {
        const std::lock_guard hold(reportLock_);
        ++report_.done;
        report_.path = path;
        if (progress_) progress_(report_);
    }

    void addTextFrames(std::int64_t frames) {
        const std::lock_guard hold(reportLock_);
        report_.textFrames += frames;
    }

    void countFrame() {
        const std::lock_guard hold(reportLock_);
        ++report_.textFramesRead;
        if (progress_) progress_(report_);
    }

    const SiteRequest& q_;
    std::map<std::string, SiteEntry>& before_;
    const std::vector<std::string> files_;
    std::string staging_;
    const SiteProgress& progress_;
    const std::atomic<bool>& stop_;
    screen_text::TextOptions text_;
    const std::function<void()> frameRead_ = [this] { countFrame(); };
    std::vector<Plan> plans_;
    std::vector<std::optional<SiteEntry>> results_;
    std::optional<ReadingPool> pool_;
    std::atomic<int> redone_{0}, textRead_{0};
    std::mutex reportLock_;
    SiteProgressReport report_;
};

}  // namespace

SiteFigures buildSite(const SiteRequest& q, const SiteProgress& progress, const std::atomic<bool>& stop) {
    SiteCatalogue catalogue = readCatalogue(q.out, false);
    const SiteCatalogue index = indexBefore(catalogue);
    std::map<std::string, SiteEntry> before;
    for (SiteEntry& e : catalogue.entries) before.emplace(e.path, std::move(e));
    catalogue.entries.clear();
    SiteRun run(q, before, filesUnder(q.folders, q.out, q.shard), progress, stop);
    // A missing language is found by making the first reader, before anything
    // is written; only when some text is to be read, since that takes a second.
    std::unique_ptr<screen_text::LineReader> firstReader;
    if (run.readsText()) {
        firstReader = std::make_unique<screen_text::LineReader>(q.textLanguages);
    }
    StagingFolder staging(q.out);
    SiteFigures f;
    try {
        run.run(staging.path(), std::move(firstReader));
        if (stop) throw Interrupted();
        std::vector<SiteEntry> entries = run.entries(f);
        std::sort(entries.begin(), entries.end(), listedBefore);
        const std::uint32_t fragments = writeSiteIndex(entries, index, q.out, staging.path(), q.jobs, stop);
        writeSiteFiles(staging.path(), entries, fragments);
    } catch (const FileError& e) {
        throw FileError(staging.shown(e.what()));
    }
    staging.commit();
    return f;
}

SiteFigures mergeSites(const SiteMerge& q, const std::atomic<bool>& stop) {
    if (q.sites.empty()) throw UsageError("--merge takes the sites to merge");
    readCatalogue(q.out, false);  // refuses a folder that is not ours
    StagingFolder staging(q.out);
    std::vector<std::pair<SiteEntry, std::size_t>> list;  // each with its site
    std::vector<MergedSite> sites;
    std::set<std::string> ids;
    for (const std::string& site : q.sites) {
        SiteCatalogue c = readCatalogue(site, true);
        sites.push_back({site, c.fragments, {}});
        for (SiteEntry& e : c.entries) {
            if (stop) throw Interrupted();
            if (!ids.insert(e.id).second) continue;  // the same file in two shards: the first one's
            if (e.hasPage())
                linkTree((fs::path(site) / entryFolder(e)).string(),
                         (fs::path(staging.path()) / entryFolder(e)).string());
            list.emplace_back(std::move(e), sites.size() - 1);
        }
    }
    // In the index's order, then each site's share of them.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return listedBefore(a.first, b.first); });
    std::vector<SiteEntry> sorted;
    for (auto& [e, site] : list) sorted.push_back(std::move(e));
    for (std::size_t i = 0; i < sorted.size(); ++i) sites[list[i].second].taken.push_back(&sorted[i]);
    SiteFigures f;
    for (const SiteEntry& e : sorted) f.damaged += e.damaged() ? 1 : 0;
    f.recordings = static_cast<int>(sorted.size());
    if (stop) throw Interrupted();
    try {
        const std::uint32_t fragments = mergeSiteIndexes(sites, staging.path(), q.jobs, stop);
        writeSiteFiles(staging.path(), sorted, fragments);
    } catch (const FileError& e) {
        throw FileError(staging.shown(e.what()));
    }
    staging.commit();
    return f;
}

}  // namespace rectool
