/*
 * Turns lessons' block keys into postings and postings into fragment scripts. collectLessonKeys
 * fills a KeyPostings, indexBytes measures it so that a fragment count can be chosen, and
 * writeFragments shares its keys out by hash and writes the scripts. The postings are filled on
 * the calling thread and are just read once the fragment tasks run, so they need no lock.
 */
#include "tools/rectool/site/index_build.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "tools/rectool/site/block_keys.h"
#include "tools/rectool/site/key_fragments.h"
#include "tools/rectool/site/parallel_tasks.h"
#include "tools/rectool/site/postings_code.h"
#include "tools/rectool/site/site_files.h"
#include "tools/rectool/site/site_pages.h"

namespace rectool {

namespace fs = std::filesystem;

void collectLessonKeys(const std::string& site, const std::vector<SiteEntry*>& lessons, KeyPostings& postings, int jobs,
                       const std::atomic<bool>& stop) {
    // A batch of lessons' keys made on the threads, then posted in order.
    const std::size_t batch = static_cast<std::size_t>(std::max(1, jobs)) * 8;
    std::vector<std::optional<std::vector<std::vector<SearchKey>>>> keys;
    for (std::size_t start = 0; start < lessons.size(); start += batch) {
        const std::size_t n = std::min(batch, lessons.size() - start);
        keys.assign(n, std::nullopt);
        // Each task fills its own slot, so the results need no lock. Posting waits until the batch
        // is done, since KeyPostings::add takes ids in ascending order and the tasks may end in
        // any order.
        runParallel(
            n, jobs, [&](std::size_t i) { keys[i] = lessonBlockKeys(site, *lessons[start + i]); }, stop);
        for (std::size_t i = 0; i < n; ++i) {
            SiteEntry& e = *lessons[start + i];
            if (!keys[i]) {
                std::fprintf(stderr, "rectool: %s: its moments are damaged; its text is read again next time\n",
                             (fs::path(site) / entryFolder(e)).c_str());
                e.textLanguages.clear();
                e.blocks.reset();
                continue;
            }
            // Block b of a lesson has the id first + b: with first 40, block 2 is posted as 42.
            for (std::size_t b = 0; b < keys[i]->size(); ++b)
                for (const SearchKey k : (*keys[i])[b])
                    postings.add(k, e.blocks->first + static_cast<std::uint32_t>(b));
        }
    }
}

std::uint64_t indexBytes(const KeyPostings& postings) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < postings.size(); ++i)
        bytes += fragmentEntrySize(keyUtf8(postings.key(i)).size(), encodedPostingsSize(postings.ids(i)));
    return bytes;
}

void writeFragments(const KeyPostings& postings, std::uint32_t fragments, const std::string& site, int jobs,
                    const std::atomic<bool>& stop) {
    // The keys by fragment (a counting sort).
    std::vector<std::uint32_t> fragmentOfKey(postings.size()), start(fragments + 1, 0);
    // Counts go one place up, so the running sum below leaves in start[f] where fragment f begins:
    // counts 2, 0, 1 give starts 0, 2, 2, 3.
    for (std::size_t i = 0; i < postings.size(); ++i) {
        fragmentOfKey[i] = fragmentOf(keyUtf8(postings.key(i)), fragments);
        ++start[fragmentOfKey[i] + 1];
    }
    for (std::uint32_t f = 0; f < fragments; ++f) start[f + 1] += start[f];
    std::vector<std::uint32_t> order(postings.size());
    {
        // The write positions move on as keys are placed, so they are a copy; start must stay
        // whole for the ranges read below.
        std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < postings.size(); ++i) order[at[fragmentOfKey[i]]++] = static_cast<std::uint32_t>(i);
    }
    const fs::path folder = fs::path(site) / kFragmentFolder;
    fs::create_directories(folder);
    runParallel(
        fragments, jobs,
        [&](std::size_t f) {
            FragmentScript script(static_cast<std::uint32_t>(f));
            for (std::uint32_t k = start[f]; k < start[f + 1]; ++k)
                script.add(keyUtf8(postings.key(order[k])), encodePostings(postings.ids(order[k])));
            writeSiteFile((folder / fragmentName(static_cast<std::uint32_t>(f))).string(), script.finish());
        },
        stop);
}

}  // namespace rectool
