/*
 * Joins the key fragments of several sites into one index in two passes. joinedBytes first adds up
 * sizes without decoding, which settles the new fragment count; mergeFragments then reads the
 * fragments again, maps their block ids, joins the postings by key and writes the result. Both
 * passes are cut into groups by the low bits of the key's hash, so a key's postings from all sites
 * meet in one task. Each task keeps its own maps and writes to its own slot or its own output
 * files.
 */
#include "tools/rectool/site/index_merge.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "tools/rectool/common/errors.h"
#include "tools/rectool/site/index_build.h"
#include "tools/rectool/site/key_fragments.h"
#include "tools/rectool/site/parallel_tasks.h"
#include "tools/rectool/site/postings_code.h"
#include "tools/rectool/site/site_files.h"

namespace rectool {

namespace fs = std::filesystem;

namespace {

// The keys of one group, joined.
class Joined {
public:
    // Gives the ids of `key`, moving the string out when it is new. The reference lasts until the
    // next new key, which may move ids_ in memory.
    std::vector<std::uint32_t>& of(std::string& key) {
        auto [at, added] = where_.try_emplace(key, keys_.size());
        if (added) {
            keys_.push_back(std::move(key));
            ids_.emplace_back();
        }
        return ids_[at->second];
    }
    std::size_t size() const { return keys_.size(); }
    const std::string& key(std::size_t i) const { return keys_[i]; }
    const std::vector<std::uint32_t>& ids(std::size_t i) const { return ids_[i]; }

private:
    std::unordered_map<std::string, std::size_t> where_;
    std::vector<std::string> keys_;
    std::vector<std::vector<std::uint32_t>> ids_;
};

std::string fragmentPath(const MergedIndex& s, std::uint32_t n) {
    return (fs::path(s.site) / kFragmentFolder / fragmentName(n)).string();
}

// What the sites' fragments will take joined: each key once (a key is in
// many shares' fragments) and every site's postings. One pass over the files
// without decoding the postings, a group of them at a time.
std::uint64_t joinedBytes(const std::vector<MergedIndex>& sites, std::uint32_t group, int jobs,
                          const std::atomic<bool>& stop) {
    std::vector<std::uint64_t> bytes(group, 0);
    runParallel(
        group, jobs,
        [&](std::size_t g) {
            // The set spans all sites of the group, so a key's own bytes count once and its
            // postings each time: a 4-byte key with postings of 3 and 5 bytes counts 3 + 10 + 5 =
            // 18.
            std::unordered_set<std::string> keys;
            for (const MergedIndex& s : sites)
                for (std::uint32_t n = static_cast<std::uint32_t>(g); n < s.fragments; n += group) {
                    const auto text = readSiteFile(fragmentPath(s, n));
                    if (!text) continue;  // said when it is read again
                    readFragment(*text, n, [&](std::string& key, std::string_view postings) {
                        bytes[g] += postings.size() + (keys.insert(key).second ? fragmentEntrySize(key.size(), 0) : 0);
                        return true;
                    });
                }
        },
        stop);
    std::uint64_t total = 0;
    for (const std::uint64_t b : bytes) total += b;
    return total;
}

}  // namespace

std::uint32_t mergeFragments(const std::vector<MergedIndex>& sites, const KeyPostings& more, const std::string& out,
                             int jobs, const std::atomic<bool>& stop) {
    // F for the whole. A key's group is its hash & (group - 1): the
    // fragments of each site and of the whole that hold a group's keys are
    // those whose number is the group's modulo `group`.
    std::uint32_t group = kMostFragments;
    bool any = more.size() > 0;
    for (const MergedIndex& s : sites) {
        if (!s.fragments) continue;
        // The smallest F divides every other, as all are powers of two, so each group covers whole
        // fragments of each site.
        group = std::min(group, s.fragments);
        any = true;
    }
    if (!any) return 0;
    const std::uint32_t fragments = fragmentCount(indexBytes(more) + joinedBytes(sites, group, jobs, stop));
    // The merged F can be below the sites' own; the group count must not exceed it, or some groups
    // would have no fragment to write.
    group = std::min(group, fragments);

    std::vector<std::vector<std::uint32_t>> moreByGroup(group);
    for (std::size_t i = 0; i < more.size(); ++i)
        moreByGroup[fragmentOf(keyUtf8(more.key(i)), group)].push_back(static_cast<std::uint32_t>(i));

    const fs::path folder = fs::path(out) / kFragmentFolder;
    fs::create_directories(folder);
    runParallel(
        group, jobs,
        [&](std::size_t g) {
            Joined joined;
            std::vector<std::uint32_t> ids;
            for (const MergedIndex& s : sites) {
                // With 16 groups and a site of 64 fragments, group 3 reads fragments 3, 19, 35 and
                // 51.
                for (std::uint32_t n = static_cast<std::uint32_t>(g); n < s.fragments; n += group) {
                    const std::string path = fragmentPath(s, n);
                    const auto text = readSiteFile(path);
                    const bool read = text && readFragment(*text, n, [&](std::string& key, std::string_view postings) {
                                          ids.clear();
                                          if (!decodePostings(postings, ids)) return false;
                                          std::vector<std::uint32_t>* to = nullptr;
                                          for (const std::uint32_t id : ids) {
                                              if (id >= s.ids.size() || s.ids[id] == kNoBlock) continue;
                                              // The key is entered at its first id that stays, so
                                              // a key whose blocks are all left out is not
                                              // written.
                                              if (!to) to = &joined.of(key);
                                              to->push_back(s.ids[id]);
                                          }
                                          return true;
                                      });
                    if (!read) throw FileError(path + " is damaged: build that site again");
                }
            }
            // These ids lie above every site's, so appending them keeps the list ascending.
            for (const std::uint32_t i : moreByGroup[g]) {
                std::string key = keyUtf8(more.key(i));
                std::vector<std::uint32_t>& to = joined.of(key);
                to.insert(to.end(), more.ids(i).begin(), more.ids(i).end());
            }
            // Out: the fragments of this group, their keys bucketed.
            const std::uint32_t each = fragments / group;
            std::vector<std::vector<std::uint32_t>> bucket(each);
            // A key's fragment number leaves g when divided by group, so the division is exact:
            // with 16 groups and 64 fragments, fragment 35 in group 3 goes to bucket (35 - 3) / 16
            // = 2, and n below turns that back into 3 + 2 * 16 = 35.
            for (std::size_t i = 0; i < joined.size(); ++i)
                bucket[(fragmentOf(joined.key(i), fragments) - g) / group].push_back(static_cast<std::uint32_t>(i));
            for (std::uint32_t k = 0; k < each; ++k) {
                const auto n = static_cast<std::uint32_t>(g + k * group);
                FragmentScript script(n);
                for (const std::uint32_t i : bucket[k]) script.add(joined.key(i), encodePostings(joined.ids(i)));
                writeSiteFile((folder / fragmentName(n)).string(), script.finish());
            }
        },
        stop);
    return fragments;
}

}  // namespace rectool
