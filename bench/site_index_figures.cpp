// rectool site's search index on a large archive, measured from outside
// (prints figures, asserts nothing): lessons "as if read" (a small file each,
// its folder with a page and its texts, listed in the catalogue with the
// languages it was read in, so no recording is opened and no text read),
// 10,000 lessons x 1,000 moments by default, English and Chinese mixed. It
// prints the index built from them, a second run with nothing changed, a run
// that adds ten lessons, four shares built apart and merged, the index's size
// against the moments' text, the fragments' sizes, and checks that the sites
// hold every moment they were given and that sampled moments are found.
// Needs the browser player built (scripts/web).
//   site_index_figures [--lessons N] [--moments M] [--keep DIR]
//
// The text: each lesson draws its moments from lines of its own (a screen
// shows the same lines again and again: as many lines as half its moments),
// each line 10 to 50 characters of words from a shared vocabulary (Zipf's
// law over 5,000 English words and 3,000 Chinese ones), half the lessons
// mostly Chinese, a fifth of the lines with a number.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "format/utf8.h"
#include "tools/rectool/publish/script_json.h"
#include "tools/rectool/site/key_fragments.h"
#include "tools/rectool/site/moment_blocks.h"
#include "tools/rectool/site/postings_code.h"
#include "tools/rectool/site/search_keys.h"
#include "tools/rectool/site/site_catalogue.h"
#include "tools/rectool/site/site_pages.h"
#include "tools/rectool/site/survey.h"
#include "tools/rectool/site/text_fold.h"

namespace {

namespace fs = std::filesystem;
using rectool::SiteEntry;

// Stored in each made lesson's entry as the languages its texts were read in.
constexpr const char* kLanguages = "eng+chi_sim";
// Lesson i belongs to share i % kShares, so there must be at least this many lessons or a share
// would be empty.
constexpr int kShares = 4;

// Seeded with fixed numbers throughout, so that a run with the same options draws the same way
// again.
struct Rng {
    std::uint64_t s;
    std::uint64_t next() {  // splitmix64
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // From 0 to n - 1; n must not be 0. The remainder favours small values slightly, which does
    // not matter for ranges this far below 2^64.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

// Words drawn by Zipf's law: the i-th with a chance of 1 / (i + 1).
class Vocabulary {
public:
    // `cumulative_[i]` is the sum of the chances up to word i, not scaled to 1: 1, 1.5, 1.83 and
    // so on. The body reads `words_`, since the parameter has been moved from by then.
    explicit Vocabulary(std::vector<std::string> words) : words_(std::move(words)) {
        double sum = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) cumulative_.push_back(sum += 1.0 / static_cast<double>(i + 1));
    }
    const std::string& draw(Rng& rng) const {
        // The top 53 bits over 2^53 give a number from 0 to just under 1 that a double holds
        // exactly; times the last sum it falls somewhere on the running sums. The vocabulary must
        // not be empty.
        const double x = static_cast<double>(rng.next() >> 11) / 9007199254740992.0 * cumulative_.back();
        // The first sum not below x names the word. With sums 1, 1.5 and 1.83, x = 0.7 gives word
        // 0 and x = 1.2 gives word 1, so word 0 owns the widest stretch.
        const auto at = std::lower_bound(cumulative_.begin(), cumulative_.end(), x) - cumulative_.begin();
        // Keeps the index inside the list whatever the search returns.
        return words_[std::min<std::size_t>(static_cast<std::size_t>(at), words_.size() - 1)];
    }

private:
    std::vector<std::string> words_;
    std::vector<double> cumulative_;
};

// Builds made-up words of one to three syllables until 5,000 differ. The order in which they were
// drawn becomes their rank in the vocabulary, so the earliest are the most frequent.
Vocabulary englishWords(Rng& rng) {
    const char* onsets[] = {"",   "b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",  "m",
                            "n",  "p",  "r",  "s",  "t",  "v",  "w",  "br", "cr", "dr", "fr",
                            "gr", "pr", "tr", "st", "sp", "sh", "ch", "th", "pl", "cl"};
    const char* nuclei[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou", "io", "y"};
    const char* codas[] = {"", "", "n", "r", "s", "t", "l", "m", "nd", "st", "ng", "rt", "ck", "x"};
    std::set<std::string> seen;
    std::vector<std::string> words;
    while (words.size() < 5000) {
        std::string w;
        const std::uint32_t syllables = 1 + rng.below(3);
        for (std::uint32_t i = 0; i < syllables; ++i)
            w += std::string(onsets[rng.below(std::size(onsets))]) + nuclei[rng.below(std::size(nuclei))] +
                 codas[rng.below(std::size(codas))];
        // One word in four gets a capital, which gives the folding of case something to do. A
        // nucleus is never empty, so `w[0]` exists.
        if (rng.below(4) == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        // The set only refuses repeats; the vector keeps the order, which the set would lose by
        // sorting. "Tan" and "tan" count as two words.
        if (seen.insert(w).second) words.push_back(w);
    }
    return Vocabulary(std::move(words));
}

Vocabulary chineseWords(Rng& rng) {
    std::set<std::string> seen;
    std::vector<std::string> words;
    while (words.size() < 3000) {
        std::string w;
        // Two or three characters, out of 3,500 code points from U+4E00 on; each takes three bytes
        // in UTF-8.
        const std::uint32_t chars = 2 + rng.below(2);
        for (std::uint32_t i = 0; i < chars; ++i) rec::appendUtf8(w, U'\u4E00' + rng.below(3500));
        if (seen.insert(w).second) words.push_back(w);
    }
    return Vocabulary(std::move(words));
}

// Counts the bytes that do not continue a character, those not of the form 10xxxxxx. One Chinese
// character of three bytes counts 1. The input must be valid UTF-8.
std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A line of 10 to 50 characters.
std::string line(Rng& rng, const Vocabulary& english, const Vocabulary& chinese, bool mostlyChinese) {
    const std::size_t length = 10 + rng.below(41);
    std::string text;
    bool lastEnglish = false;
    while (codePoints(text) < length) {
        // Eight words in ten are Chinese in a mostly Chinese lesson, two in ten in the others, so
        // both kinds of lesson mix the scripts.
        const bool zh = rng.below(10) < (mostlyChinese ? 8u : 2u);
        // A space goes only between two English words; Chinese words join their neighbours without
        // one.
        if (!zh && lastEnglish) text += ' ';
        text += zh ? chinese.draw(rng) : english.draw(rng);
        lastEnglish = !zh;
    }
    if (rng.below(5) == 0) text += " " + std::to_string(rng.below(100000)) + "." + std::to_string(rng.below(100));
    // Cut at `length` characters.
    std::size_t at = 0, n = 0;
    while (at < text.size() && n < length) {
        // Steps over the first byte of a character, then over its continuation bytes, so `at`
        // rests on a character's boundary and the cut cannot split one.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++n;
    }
    // The cut may fall just after a space. That space is trimmed next, so a line can come out one
    // character shorter than the length drawn.
    text.resize(at);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// What a lesson needs on its way to disk: its catalogue entry and the content of its texts file.
// `textBytes` stays valid after the JSON has been dropped, and the report relies on that.
struct Lesson {
    SiteEntry entry;
    std::string textsJson;
    std::uint64_t textBytes = 0;
};

Lesson makeLesson(int i, const fs::path& file, int moments, const Vocabulary& english, const Vocabulary& chinese) {
    // Seeded from the lesson's number alone, so a lesson's text does not depend on how many others
    // were made or in which order.
    Rng rng{static_cast<std::uint64_t>(i) * 7919 + 17};
    // The temporary stream closes the file here, so the size and time taken next are final.
    // Writing the file again later would leave the entry describing a file that no longer exists
    // in that state.
    std::ofstream(file) << "lesson " << i << "\n";
    struct stat st {};
    ::stat(file.c_str(), &st);
    Lesson l;
    SiteEntry& e = l.entry;
    e.path = file.string();
    e.file = file.filename().string();
    // The id comes from the path, so the path has to be in its final form before this; the caller
    // passes a canonical folder.
    e.id = rectool::entryId(e.path);
    e.size = st.st_size;
    e.modifiedNs = rectool::modifiedNs(st);
    char title[32];
    std::snprintf(title, sizeof title, "Lesson %05d", i);
    e.title = title;
    // each section long enough for every text (their starts go to moments x 300 ms)
    const std::int64_t half = static_cast<std::int64_t>(moments) * 300 + 1000;
    e.durationMs = 2 * half;
    e.width = 1024;
    e.height = 768;
    e.sections = {{"第一节", 0, half}, {"Part two", half, half}};
    e.textLanguages = kLanguages;
    // Odd lessons are the mostly Chinese ones. As shares go by i % 4, the second and fourth share
    // are mostly Chinese and the other two mostly English.
    const bool zh = i % 2 == 1;
    std::vector<std::string> pool;
    // Half as many lines as moments, so a line is used about twice on average. At least one is
    // made, since drawing from an empty pool would divide by zero.
    for (int k = 0; k < std::max(1, moments / 2); ++k) pool.push_back(line(rng, english, chinese, zh));
    std::string& json = l.textsJson;
    json = "{\"texts\":[";
    for (int k = 0; k < moments; ++k) {
        const std::string& text = pool[rng.below(static_cast<std::uint32_t>(pool.size()))];
        // Counts a line each time it is drawn, repeats included, and only its UTF-8 bytes, not the
        // JSON around it. The index's size is later compared with this sum.
        l.textBytes += text.size();
        // The first half of the moments goes to section 0, the rest to section 1: of 1,000, k =
        // 499 gives 0 and k = 500 gives 1.
        const int section = k * 2 / moments;
        // The remainder keeps the start inside a section: with 1,000 moments, k = 500 gives 300 s
        // and k = 501 begins again at 0.
        const double start = static_cast<double>(k % (moments / 2 + 1)) * 0.6;
        char head[96];
        std::snprintf(head, sizeof head, "%s{\"section\":%d,\"start\":%.1f,\"end\":%.1f,\"text\":", k ? "," : "",
                      section, start, start + 0.5);
        json += head;
        // The format above stops right after the key's colon, so this call has to supply the value
        // with its quotes as well as its escapes.
        rectool::appendScriptString(json, text);
        json += ",\"box\":[10,20,300,16]}";
    }
    json += "]}\n";
    return l;
}

// A run of rectool: its seconds and peak memory (the larger of its own and
// this program's at the fork); exits when it fails.
struct Run {
    double seconds = 0;
    long peakMB = 0;
};

// `args[0]` is the program's path, used as it stands: there is no shell and no search of PATH, so
// arguments need no quoting.
Run rectoolRun(const std::vector<std::string>& args) {
    // The child gets a copy of unwritten output, and its freopen would flush that copy. Without
    // this flush, figures could be printed twice.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The pointers lead into the strings of `args`, which live until execv replaces the
        // process. execv needs the null pointer at the end to know where the list stops.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and buffers copied
        // from the parent, and 127 makes the parent report a failure.
        _exit(127);
    }
    int status = 0;
    // wait4 fills this in for the one child waited for. getrusage over children would give the
    // largest peak of those run so far, so an early heavy run would hide the later ones.
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux counts ru_maxrss in kilobytes, so this gives megabytes of 1,024 KB.
    r.peakMB = usage.ru_maxrss / 1024;
    // A child ended by a signal has no exit code, so WIFEXITED is asked first and such an end
    // counts as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const std::string& a : args) command += a + " ";
        std::fprintf(stderr, "site_index_figures: failed: %s\n", command.c_str());
        std::exit(1);
    }
    return r;
}

// A file that cannot be opened gives an empty string, not an error.
std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks a key up by reading only the fragment it belongs to. `fragments` has to be the count in
// this site's own catalogue, because the key's fragment is worked out from it. A key that is not
// there leaves the list empty.
std::vector<std::uint32_t> postingsOf(const fs::path& site, std::uint32_t fragments, const std::string& key) {
    const std::uint32_t n = rectool::fragmentOf(key, fragments);
    std::vector<std::uint32_t> ids;
    rectool::readFragment(
        fileText(site / rectool::kFragmentFolder / rectool::fragmentName(n)), n,
        [&](std::string& k, std::string_view p) { return k != key || rectool::decodePostings(p, ids); });
    // The callback answers true for other keys without decoding them; only the wanted key's
    // postings reach `ids`.
    return ids;
}

// Figures of a built site, and whether it holds what it was given.
void report(const fs::path& site, const std::vector<Lesson*>& lessons, int moments, const char* what) {
    const rectool::SiteCatalogue c = rectool::readCatalogue(site.string(), true);
    std::uint64_t fragmentBytes = 0, blockBytes = 0, textBytes = 0, held = 0;
    // Sorted below, so that the smallest, median and largest can be read by position.
    std::vector<std::uint64_t> sizes;
    for (std::uint32_t n = 0; n < c.fragments; ++n) {
        sizes.push_back(fs::file_size(site / rectool::kFragmentFolder / rectool::fragmentName(n)));
        fragmentBytes += sizes.back();
    }
    std::sort(sizes.begin(), sizes.end());
    // Points into `c.entries`, which therefore must not change while the map is in use.
    std::map<std::string, const SiteEntry*> byId;
    for (const SiteEntry& e : c.entries) byId[e.id] = &e;
    // The counts are compared as well, since looking up only the given lessons would not notice an
    // extra entry.
    bool whole = c.entries.size() == lessons.size();
    for (const Lesson* l : lessons) {
        textBytes += l->textBytes;
        const auto found = byId.find(l->entry.id);
        if (found == byId.end() || !found->second->blocks) {
            whole = false;
            continue;
        }
        const SiteEntry& e = *found->second;
        for (std::uint32_t n = 0; n < e.blocks->count; ++n) {
            const fs::path block = site / rectool::entryFolder(e) / rectool::momentBlockName(n);
            const std::string text = fileText(block);
            blockBytes += text.size();
            const auto read = rectool::readMomentBlock(text, e.id, n);
            // A block that cannot be read adds nothing, so `held` falls short and the figure says
            // NO.
            held += read ? read->size() : 0;
        }
    }
    // Widened before multiplying, so a large archive does not overflow an int.
    const std::uint64_t given = static_cast<std::uint64_t>(lessons.size()) * static_cast<std::uint64_t>(moments);
    std::printf("  %s: F = %u fragments; every moment held: %s (%llu of %llu)\n", what, c.fragments,
                whole && held == given ? "yes" : "NO", static_cast<unsigned long long>(held),
                static_cast<unsigned long long>(given));
    std::printf(
        "    the moments' text %.1f MB; key fragments %.1f MB + moment blocks %.1f MB = %.1f MB on disk, %.2f times "
        "the text (goal: within 2)\n",
        static_cast<double>(textBytes) / 1e6, static_cast<double>(fragmentBytes) / 1e6,
        static_cast<double>(blockBytes) / 1e6, static_cast<double>(fragmentBytes + blockBytes) / 1e6,
        static_cast<double>(fragmentBytes + blockBytes) / static_cast<double>(textBytes));
    if (!sizes.empty())
        std::printf("    a fragment: median %.1f KB, largest %.1f KB, smallest %.1f KB\n",
                    static_cast<double>(sizes[sizes.size() / 2]) / 1e3, static_cast<double>(sizes.back()) / 1e3,
                    static_cast<double>(sizes.front()) / 1e3);

    // Sampled moments: a part of each, six characters or more, found through
    // the index in its own lesson's blocks.
    Rng rng{99};
    int sampled = 0, found = 0;
    std::uint64_t keysRead = 0;
    for (int s = 0; s < 200 && !lessons.empty(); ++s) {
        const Lesson& l = *lessons[rng.below(static_cast<std::uint32_t>(lessons.size()))];
        const auto it = byId.find(l.entry.id);
        // Lessons without blocks are passed over, as are short texts below, so fewer than 200 may
        // be sampled. The printed total is the number really tried.
        if (it == byId.end() || !it->second->blocks || !it->second->blocks->count) continue;
        const SiteEntry& e = *it->second;
        const std::uint32_t n = rng.below(e.blocks->count);
        const auto block =
            rectool::readMomentBlock(fileText(site / rectool::entryFolder(e) / rectool::momentBlockName(n)), e.id, n);
        if (!block || block->empty()) continue;
        // The query is cut from the folded text because its keys are looked up as they are, with
        // no folding in `postingsOf`.
        const std::u32string folded =
            rectool::foldedText((*block)[rng.below(static_cast<std::uint32_t>(block->size()))].text);
        if (folded.size() < 6) continue;
        // The last start that leaves six characters is size - 6, so a text of 10 gives 0 to 4, and
        // one of six gives 0 only.
        const std::size_t at = rng.below(static_cast<std::uint32_t>(folded.size() - 5));
        const std::u32string query = folded.substr(at, 6);
        ++sampled;
        bool all = true;
        // Six characters make four overlapping keys of three: "abcdef" gives "abc", "bcd", "cde"
        // and "def".
        for (std::size_t k = 0; k + 3 <= query.size(); ++k) {
            const auto ids = postingsOf(site, c.fragments, rec::utf8Of(query.substr(k, 3)));
            ++keysRead;
            // Postings hold block numbers that run across the site: block 3 of an entry whose
            // first is 40 is 43. The search needs them in ascending order. One key without the
            // block makes the sample count as not found.
            all = all && std::binary_search(ids.begin(), ids.end(), e.blocks->first + n);
        }
        found += all;
    }
    std::printf("    sampled moments found in their block through the index: %d of %d\n", found, sampled);
}

// Every fragment and moment file's inode.
std::map<std::string, ino_t> inodes(const fs::path& site) {
    // A file replaced by a new one normally shows another inode, which is how the runs below count
    // writes. A file overwritten in place would keep its inode and not be counted.
    std::map<std::string, ino_t> files;
    for (const auto& e : fs::recursive_directory_iterator(site)) {
        const std::string name = e.path().filename().string();
        // The length is tested first because the subtraction would wrap round for a shorter name.
        // What passes is a script named "moments-..." or one lying directly in a folder "k".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0 &&
            (name.rfind("moments-", 0) == 0 || e.path().parent_path().filename() == "k")) {
            struct stat st {};
            ::stat(e.path().c_str(), &st);
            // Keyed by the path below the site, so two snapshots can be compared and the caller
            // can pick out fragments by prefix.
            files[fs::relative(e.path(), site).string()] = st.st_ino;
        }
    }
    return files;
}

// Gives the lessons' texts back to the system, so that the peak memory of a
// rectool started after (which counts this program's at the fork) is its own.
void dropTexts(const std::vector<Lesson*>& lessons) {
    // Swapping with an empty string gives up the buffer, where clear() would keep its capacity. It
    // may be done only after the texts are on disk.
    for (Lesson* l : lessons) std::string().swap(l->textsJson);
    ::malloc_trim(0);
}

// Writes the lessons' folders and catalogue into `site` as if it had read them.
void writeAsIfRead(const fs::path& site, const std::vector<Lesson*>& lessons, const fs::path& textsFrom) {
    rectool::SiteCatalogue c;
    // Entries already listed are kept and the new ones go after them, so lessons can be added to a
    // site that rectool has built. Its fragment count is carried over too.
    if (fs::exists(site / "catalogue.json")) c = rectool::readCatalogue(site.string(), true);
    for (const Lesson* l : lessons) {
        const fs::path folder = site / rectool::entryFolder(l->entry);
        fs::create_directories(folder);
        std::ofstream(folder / "index.html") << "<p>" << l->entry.title << "</p>\n";
        const fs::path texts = folder / "texts.json";
        // Without `textsFrom` the texts are written out. With it they become hard links to that
        // site's files, which saves a second copy; that site must be written first, lie on the
        // same file system, and the link's name must still be free.
        if (textsFrom.empty()) std::ofstream(texts, std::ios::binary) << l->textsJson;
        else fs::create_hard_link(textsFrom / rectool::entryFolder(l->entry) / "texts.json", texts);
        c.entries.push_back(l->entry);
    }
    // Written after the folders, so the catalogue on disk never lists a lesson whose page and
    // texts have not been handled yet.
    rectool::writeCatalogue(site.string(), c.entries, c.fragments);
}

}  // namespace

int main(int argc, char** argv) {
    int lessonCount = 10000, moments = 1000;
    fs::path keep;
    // Options come in pairs of name and value. A last name without a value is not looked at, and
    // unknown names are passed over.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lessons") == 0) lessonCount = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--moments") == 0) moments = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
    }
    // atoi gives 0 for text that is no number, so such a value ends here too.
    if (lessonCount < kShares || moments < 2) {
        std::fprintf(stderr,
                     "usage: site_index_figures [--lessons N (4 or more)] [--moments M (2 or more)] [--keep DIR]\n");
        return 1;
    }
    const fs::path work =
        keep.empty() ? fs::temp_directory_path() / ("site-index-figures-" + std::to_string(::getpid())) : keep;
    // Done with --keep as well: a site left by an earlier run would turn the first timed build
    // into an update.
    fs::remove_all(work);
    const std::string rectool = RECTOOL_PATH;

    // The lessons, a share of them to each of four folders.
    const auto started = std::chrono::steady_clock::now();
    Rng rng{1};
    const Vocabulary english = englishWords(rng), chinese = chineseWords(rng);
    // Sized once, with room for the ten lessons added later. The lists below hold pointers into
    // it, so it must never grow.
    std::vector<Lesson> lessons(static_cast<std::size_t>(lessonCount) + 10);
    std::vector<std::vector<Lesson*>> shares(kShares);
    std::vector<Lesson*> all, added;
    for (int k = 0; k < kShares; ++k) fs::create_directories(work / ("lessons-" + std::to_string(k + 1)));
    const auto make = [&](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "lesson-%05d.exe", i);
        // Lesson 5 goes to lessons-2, as 5 % 4 + 1 = 2. canonical() fails for a missing folder, so
        // the four are created first.
        const fs::path folder = fs::canonical(work / ("lessons-" + std::to_string(i % kShares + 1)));
        lessons[static_cast<std::size_t>(i)] = makeLesson(i, folder / name, moments, english, chinese);
        return &lessons[static_cast<std::size_t>(i)];
    };
    for (int i = 0; i < lessonCount; ++i) {
        all.push_back(make(i));
        shares[static_cast<std::size_t>(i % kShares)].push_back(all.back());
    }
    const fs::path whole = work / "site";
    // The whole site comes before the shares, which link to its texts. The texts are dropped from
    // memory only after both.
    writeAsIfRead(whole, all, {});
    for (int k = 0; k < kShares; ++k)
        writeAsIfRead(work / ("share-" + std::to_string(k + 1)), shares[static_cast<std::size_t>(k)], whole);
    dropTexts(all);
    std::printf("%d lessons x %d moments (%.0f s to write them as if read)\n", lessonCount, moments,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    // One command line serves the build, the run with nothing changed and the run with ten lessons
    // more, so they differ only in what is on disk.
    std::vector<std::string> siteRun = {rectool, "site"};
    for (int k = 0; k < kShares; ++k) siteRun.push_back((work / ("lessons-" + std::to_string(k + 1))).string());
    siteRun.insert(siteRun.end(), {"-o", whole.string(), "--jobs", "2"});

    const Run built = rectoolRun(siteRun);
    std::printf("rectool site, the index built from the lessons' texts: %.1f s, peak memory %ld MB\n", built.seconds,
                built.peakMB);
    report(whole, all, moments, "the site");

    // Taken after the build and before the second run, so only that run's writes show.
    const auto before = inodes(whole);
    const Run again = rectoolRun(siteRun);
    const auto after = inodes(whole);
    int rewritten = 0;
    // Counts files that are new or have another inode. Files that vanished are not counted, as
    // only the later list is walked.
    for (const auto& [name, inode] : after) rewritten += !before.count(name) || before.at(name) != inode;
    std::printf(
        "rectool site again, nothing changed: %.2f s (goal: under 60 s), %d of %zu index files written, peak "
        "memory %ld MB\n",
        again.seconds, rewritten, after.size(), again.peakMB);

    // Ten lessons more.
    for (int i = lessonCount; i < static_cast<int>(lessons.size()); ++i) added.push_back(make(i));
    // Puts the ten into the catalogue that rectool left, with their texts ready, before the run is
    // timed.
    writeAsIfRead(whole, added, {});
    dropTexts(added);
    const auto beforeAdding = inodes(whole);
    const Run adding = rectoolRun(siteRun);
    const auto afterAdding = inodes(whole);
    int fragmentsWritten = 0, fragments = 0;
    for (const auto& [name, inode] : afterAdding) {
        // The snapshot holds moment files too; only the key fragments are counted here.
        if (name.rfind("search/k/", 0) != 0) continue;
        ++fragments;
        fragmentsWritten += !beforeAdding.count(name) || beforeAdding.at(name) != inode;
    }
    std::printf("rectool site with ten lessons added: %.1f s, %d of %d fragments written\n", adding.seconds,
                fragmentsWritten, fragments);

    // Four shares built apart, then merged.
    double shareSeconds = 0;
    // The shares run one after another, so the figure is the sum of their times, not that of four
    // machines working side by side.
    for (int k = 0; k < kShares; ++k)
        shareSeconds += rectoolRun({rectool, "site", (work / ("lessons-" + std::to_string(k + 1))).string(), "-o",
                                    (work / ("share-" + std::to_string(k + 1))).string(), "--jobs", "2"})
                            .seconds;
    std::printf("the four shares built apart: %.1f s in all\n", shareSeconds);
    // The merge reads the share sites just built, not the lesson folders, and writes to a new
    // folder.
    std::vector<std::string> merge = {rectool, "site", "--merge"};
    for (int k = 0; k < kShares; ++k) merge.push_back((work / ("share-" + std::to_string(k + 1))).string());
    merge.insert(merge.end(), {"-o", (work / "merged").string(), "--jobs", "2"});
    const Run merged = rectoolRun(merge);
    std::printf("rectool site --merge of the four: %.1f s (goal: under 60 s), peak memory %ld MB\n", merged.seconds,
                merged.peakMB);
    report(work / "merged", all, moments, "the merged site");

    // A given folder is left in place with its sites, so they can be looked at afterwards.
    if (keep.empty()) fs::remove_all(work);
    else std::printf("kept in %s\n", work.c_str());
    return 0;
}
