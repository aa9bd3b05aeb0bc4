/*
 * Writes key fragments as script text and reads them back. FragmentScript and readFragment must
 * agree character for character, since the reader takes the same fixed pieces in the same order.
 * finish closes the text and is to be called once, after the last add.
 */
#include "tools/rectool/site/key_fragments.h"

#include <cstdio>

#include "tools/rectool/publish/script_json.h"
#include "tools/rectool/site/script_reader.h"

namespace rectool {

std::uint32_t fnv1a32(std::string_view bytes) {
    std::uint32_t hash = 0x811c9dc5u;
    for (const unsigned char c : bytes) hash = (hash ^ c) * 0x01000193u;
    return hash;
}

// For 200,000 bytes, 16 fragments bear up to about 185,336 (16 * 8192 * 1.414), so F goes to 32,
// where the limit is about 370,672.
std::uint32_t fragmentCount(std::uint64_t indexBytes) {
    // Each doubling while the fragments would hold more than √2 times the aim.
    std::uint32_t f = kFewestFragments;
    while (f < kMostFragments && indexBytes * 1000 > std::uint64_t{f} * kFragmentBytes * 1414) f *= 2;
    return f;
}

std::string fragmentName(std::uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04x.js", static_cast<unsigned>(n));
    return name;
}

FragmentScript::FragmentScript(std::uint32_t n) : text_("recplaySearch.keys(" + std::to_string(n) + ",{") {}

void FragmentScript::add(std::string_view keyUtf8, std::string_view postings) {
    if (!first_) text_ += ',';
    first_ = false;
    appendScriptString(text_, keyUtf8);
    text_ += ":\"";
    text_ += postings;
    text_ += '"';
}

const std::string& FragmentScript::finish() {
    text_ += "});\n";
    return text_;
}

bool readFragment(std::string_view script, std::uint32_t n,
                  const std::function<bool(std::string& key, std::string_view postings)>& each) {
    ScriptReader r(script);
    std::int64_t number = 0;
    if (!r.take("recplaySearch.keys(") || !r.number(number) || number != n || !r.take(",{")) return false;
    std::string key;
    std::string_view postings;
    // Entries before a bad one have already gone to `each`, so a false return does not mean that
    // nothing was handed over.
    for (bool first = true; !r.peek('}'); first = false) {
        if ((!first && !r.take(",")) || !r.string(key) || !r.take(":") || !r.plainString(postings) ||
            !each(key, postings))
            return false;
    }
    return r.take("});\n") && r.atEnd();
}

}  // namespace rectool
