/*
 * Gives lessons their moment blocks and ids, then brings the key fragments in line with them. A
 * run over the folders changes the old fragments when little has changed, and a merge joins those
 * of its sites under new ids. Either falls back to building all fragments from the lessons'
 * blocks. Blocks are written first and numbered next, as the fragments name blocks by those ids.
 */
#include "tools/rectool/site/search_index.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "tools/rectool/site/block_numbering.h"
#include "tools/rectool/site/index_build.h"
#include "tools/rectool/site/index_merge.h"
#include "tools/rectool/site/index_update.h"
#include "tools/rectool/site/key_fragments.h"
#include "tools/rectool/site/lesson_blocks.h"
#include "tools/rectool/site/parallel_tasks.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

// Writes the blocks of the entries read for text and not yet indexed; the
// entries written.
std::vector<SiteEntry*> indexNewLessons(const std::vector<SiteEntry*>& entries, const std::string& site, int jobs,
                                        const std::atomic<bool>& stop) {
    std::vector<SiteEntry*> fresh;
    for (SiteEntry* e : entries)
        if (e->needsIndexing()) fresh.push_back(e);
    runParallel(
        fresh.size(), jobs, [&](std::size_t i) { writeLessonBlocks(*fresh[i], site); }, stop);
    // Entries left without blocks must go, since the callers read `blocks` of what is returned
    // unchecked.
    std::erase_if(fresh, [](const SiteEntry* e) { return !e->blocks; });  // lost their text
    return fresh;
}

// Lessons with no blocks are left out, so the sort can read `first` of every one.
std::vector<SiteEntry*> byFirstBlock(std::vector<SiteEntry*> lessons) {
    std::erase_if(lessons, [](const SiteEntry* e) { return !e->blocks || !e->blocks->count; });
    std::sort(lessons.begin(), lessons.end(),
              [](const SiteEntry* a, const SiteEntry* b) { return a->blocks->first < b->blocks->first; });
    return lessons;
}

std::uint32_t buildAfresh(const std::vector<SiteEntry*>& lessons, const std::string& site, int jobs,
                          const std::atomic<bool>& stop) {
    std::error_code ec;
    // Old fragments go first: the new number of them may be smaller, and leftovers would stay
    // beside the new ones.
    fs::remove_all(fs::path(site) / kFragmentFolder, ec);
    KeyPostings postings;
    collectLessonKeys(site, byFirstBlock(lessons), postings, jobs, stop);
    // The number of fragments follows from the size of all postings, so every key is collected
    // before any is written.
    const std::uint32_t fragments = fragmentCount(indexBytes(postings));
    writeFragments(postings, fragments, site, jobs, stop);
    return fragments;
}

// Goes by the languages an entry was read in, not by its blocks: a site whose texts are all empty
// still gets an index.
bool anyText(const std::vector<SiteEntry*>& entries) {
    return std::any_of(entries.begin(), entries.end(), [](const SiteEntry* e) { return !e->textLanguages.empty(); });
}

}  // namespace

std::uint32_t writeSiteIndex(std::vector<SiteEntry>& entries, const SiteCatalogue& before, const std::string& oldSite,
                             const std::string& site, int jobs, const std::atomic<bool>& stop) {
    std::vector<SiteEntry*> all;
    for (SiteEntry& e : entries) all.push_back(&e);
    const std::vector<SiteEntry*> fresh = indexNewLessons(all, site, jobs, stop);
    if (!anyText(all)) return 0;

    const std::unordered_set<const SiteEntry*> isNew(fresh.begin(), fresh.end());
    std::unordered_map<std::string, BlockRange> kept;
    std::vector<NumberedLesson> numbered;
    for (SiteEntry* e : all) {
        if (!e->blocks) continue;
        const bool isFresh = isNew.count(e) > 0;
        // The range is noted before numberBlocks runs, to be compared with the old site's below.
        if (!isFresh) kept.emplace(e->id, *e->blocks);
        numbered.push_back({e, isFresh});
    }
    if (numberBlocks(numbered, before.fragments != 0)) {
        IndexChange change{oldSite, site, before.fragments, {}, {}};
        std::uint64_t changed = 0, keptBlocks = 0;
        for (const auto& [id, blocks] : kept) keptBlocks += blocks.count;
        // A lesson read again counts twice, its new blocks here and its old ones below. Of ten
        // lessons with 3 blocks each, one read again with 4 makes 4 + 3 = 7 changed against 27
        // kept, so an update is tried.
        for (SiteEntry* e : fresh)
            if (e->blocks->count) change.added.push_back(e), changed += e->blocks->count;
        for (const SiteEntry& old : before.entries) {
            if (!old.blocks || !old.blocks->count) continue;
            // A lesson that is gone, read again or under other ids has its old postings taken out.
            const auto still = kept.find(old.id);
            if (still == kept.end() || still->second != *old.blocks)
                change.leaving.push_back(old), changed += old.blocks->count;
        }
        // A change larger than what stays touches every fragment anyway, and
        // its postings held as changes would outgrow the index built afresh
        // (which also chooses F for the new size).
        if (changed <= keptBlocks && updateFragments(change, jobs, stop)) return before.fragments;
    }
    return buildAfresh(all, site, jobs, stop);
}

std::uint32_t mergeSiteIndexes(const std::vector<MergedSite>& sites, const std::string& site, int jobs,
                               const std::atomic<bool>& stop) {
    std::vector<MergedIndex> indexes;
    std::vector<SiteEntry*> all;
    // The next free id in the merged site, carried on from site to site and then to the fresh
    // lessons.
    std::uint32_t next = 0;
    for (const MergedSite& s : sites) {
        all.insert(all.end(), s.taken.begin(), s.taken.end());
        if (!s.fragments) {
            // Blocks without fragments: indexed again from their texts.
            for (SiteEntry* e : s.taken) e->blocks.reset();
            continue;
        }
        const std::vector<SiteEntry*> lessons = byFirstBlock(s.taken);
        MergedIndex index{s.folder, s.fragments, {}};
        std::uint32_t limit = 0;
        for (const SiteEntry* e : lessons) limit = std::max(limit, e->blocks->end());
        // Maps a site's old ids to new ones; ids of lessons not taken stay kNoBlock. With next at
        // 10 and lessons at 0 to 2 and 5 to 6, the map is 10, 11, 12, none, none, 13, 14.
        index.ids.assign(limit, kNoBlock);
        for (SiteEntry* e : lessons) {
            // Filled before `first` is overwritten, as the old ids are the places in the map.
            for (std::uint32_t b = 0; b < e->blocks->count; ++b) index.ids[e->blocks->first + b] = next + b;
            e->blocks->first = next;
            next += e->blocks->count;
        }
        indexes.push_back(std::move(index));
    }
    const std::vector<SiteEntry*> fresh = indexNewLessons(all, site, jobs, stop);
    if (!anyText(all)) return 0;
    // Fresh lessons come after every block taken over, so the maps made above still hold.
    for (SiteEntry* e : fresh) {
        e->blocks->first = e->blocks->count ? next : 0;
        next += e->blocks->count;
    }
    KeyPostings more;
    collectLessonKeys(site, byFirstBlock(fresh), more, jobs, stop);
    const std::uint32_t fragments = mergeFragments(indexes, more, site, jobs, stop);
    // A 0 means the fragments were not joined; all lessons then have their ids and blocks, which
    // is what a build afresh reads.
    return fragments ? fragments : buildAfresh(all, site, jobs, stop);
}

}  // namespace rectool
