/*
 * Applies added and removed postings to an existing index without changing its fragment count.
 * updateFragments gathers the changes by fragment on the calling thread, then one task per
 * fragment either links the old file or has changedFragment rewrite it. The count must be the old
 * index's, because both a key's fragment and the file linked depend on it. The first failure sets
 * a shared flag, which makes later tasks return at once; fragments already written stay where they
 * are.
 */
#include "tools/rectool/site/index_update.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "tools/rectool/site/block_keys.h"
#include "tools/rectool/site/key_fragments.h"
#include "tools/rectool/site/parallel_tasks.h"
#include "tools/rectool/site/postings_code.h"
#include "tools/rectool/site/site_files.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

struct Change {
    SearchKey key;
    std::uint32_t id;
    bool add;

    // Sorting by key, then id, puts a key's changes side by side and its ids in the ascending
    // order the set operations below need.
    bool operator<(const Change& o) const { return key != o.key ? key < o.key : id < o.id; }
};

// A key of a fragment being changed: its postings as read, decoded once it
// changes.
struct Posted {
    std::string key;
    std::string text;
    std::vector<std::uint32_t> ids;
    bool decoded = false;
};

// The fragment's keys with the changes made; false when the old one is not
// as written.
bool changedFragment(const std::string& old, std::uint32_t n, std::vector<Change>& changes, std::string& out) {
    std::vector<Posted> keys;
    std::unordered_map<SearchKey, std::size_t> where;
    const bool read = readFragment(old, n, [&](std::string& key, std::string_view postings) {
        // A key that gives 0 or comes twice marks the fragment as damaged.
        const SearchKey k = keyOfUtf8(key);
        if (!k || !where.emplace(k, keys.size()).second) return false;
        keys.push_back({std::move(key), std::string(postings), {}, false});
        return true;
    });
    if (!read) return false;
    std::sort(changes.begin(), changes.end());
    for (std::size_t i = 0; i < changes.size();) {
        const SearchKey k = changes[i].key;
        auto [at, added] = where.emplace(k, keys.size());
        // A key new to the fragment has no text to decode, so it starts as decoded with no ids.
        if (added) keys.push_back({keyUtf8(k), {}, {}, true});
        Posted& p = keys[at->second];
        if (!p.decoded && !decodePostings(p.text, p.ids)) return false;
        p.decoded = true;
        std::vector<std::uint32_t> adds, removes;
        for (; i < changes.size() && changes[i].key == k; ++i)
            (changes[i].add ? adds : removes).push_back(changes[i].id);
        // Removals go before additions, so an id in both stays: 4, 7, 9 less 7, then joined with 7
        // and 12, gives 4, 7, 9, 12.
        std::vector<std::uint32_t> kept;
        std::set_difference(p.ids.begin(), p.ids.end(), removes.begin(), removes.end(), std::back_inserter(kept));
        p.ids.clear();
        std::set_union(kept.begin(), kept.end(), adds.begin(), adds.end(), std::back_inserter(p.ids));
    }
    FragmentScript script(n);
    for (const Posted& p : keys) {
        // An untouched key keeps its postings text as read; a changed key left with no ids is
        // dropped.
        if (!p.decoded) script.add(p.key, p.text);
        else if (!p.ids.empty()) script.add(p.key, encodePostings(p.ids));
    }
    out = script.finish();
    return true;
}

}  // namespace

bool updateFragments(const IndexChange& c, int jobs, const std::atomic<bool>& stop) {
    // The changes, by the fragment their key falls in.
    std::vector<std::vector<Change>> changes(c.fragments);
    auto post = [&](const std::string& site, const SiteEntry& e, bool add) {
        const auto keys = lessonBlockKeys(site, e);
        if (!keys) return false;
        for (std::size_t b = 0; b < keys->size(); ++b)
            for (const SearchKey k : (*keys)[b])
                changes[fragmentOf(keyUtf8(k), c.fragments)].push_back(
                    {k, e.blocks->first + static_cast<std::uint32_t>(b), add});
        return true;
    };
    // Leaving lessons are read from the old site under their old ids. A failure here or in the
    // additions returns before a fragment is linked or written.
    for (const SiteEntry& e : c.leaving)
        if (!post(c.oldSite, e, false)) return false;
    for (const SiteEntry* e : c.added)
        if (!post(c.site, *e, true)) return false;

    const fs::path from = fs::path(c.oldSite) / kFragmentFolder, to = fs::path(c.site) / kFragmentFolder;
    fs::create_directories(to);
    std::atomic<bool> failed{false};
    runParallel(
        c.fragments, jobs,
        [&](std::size_t i) {
            if (failed) return;
            const auto n = static_cast<std::uint32_t>(i);
            const std::string name = fragmentName(n), old = (from / name).string(), now = (to / name).string();
            if (changes[n].empty()) {
                if (!linkSiteFile(old, now)) failed = true;
                return;
            }
            const std::optional<std::string> text = readSiteFile(old);
            std::string script;
            if (!text || !changedFragment(*text, n, changes[n], script)) {
                failed = true;
                return;
            }
            writeSiteFile(now, script);
        },
        stop);
    return !failed;
}

}  // namespace rectool
