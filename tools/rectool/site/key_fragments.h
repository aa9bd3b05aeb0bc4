#pragma once
// The site's search index on disk: F key fragments (F a power of two), each
// a script the index page loads when a query's key falls in it:
//   search/k/XXXX.js: recplaySearch.keys(K,{"key":"postings",...});
// XXXX the fragment's number in 4 hex digits, K the same in decimal; a key
// (UTF-8, JSON with '<', '>', '&', U+2028 and U+2029 escaped) is in the
// fragment FNV-1a (32 bits) of its bytes & (F - 1) says; its postings as
// postings_code.h writes them. A fragment with no key is written too, so a
// missing file is damage, not "no results".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rectool {

inline constexpr const char* kFragmentFolder = "search/k";
// F is chosen so that a fragment holds about this many bytes.
inline constexpr std::uint64_t kFragmentBytes = 8192;
inline constexpr std::uint32_t kFewestFragments = 16, kMostFragments = 65536;

std::uint32_t fnv1a32(std::string_view bytes);
inline std::uint32_t fragmentOf(std::string_view keyUtf8, std::uint32_t fragments) {
    return fnv1a32(keyUtf8) & (fragments - 1);
}

// F for an index of this many bytes: the power of two, 16 to 65,536, that
// puts the nearest to kFragmentBytes in each.
std::uint32_t fragmentCount(std::uint64_t indexBytes);

std::string fragmentName(std::uint32_t n);  // XXXX.js
// What a key and its postings take in a fragment (about: escapes aside).
inline std::uint64_t fragmentEntrySize(std::size_t keyBytes, std::size_t postingsBytes) {
    return keyBytes + postingsBytes + 6;  // "key":"postings",
}

// A fragment's text, written a key at a time.
class FragmentScript {
public:
    explicit FragmentScript(std::uint32_t n);
    void add(std::string_view keyUtf8, std::string_view postings);
    const std::string& finish();

private:
    std::string text_;
    bool first_ = true;
};

// Calls `each` with every key and its postings (as written) of the fragment
// script; false when the text is not fragment `n` as FragmentScript writes
// it, or `each` said false.
bool readFragment(std::string_view script, std::uint32_t n,
                  const std::function<bool(std::string& key, std::string_view postings)>& each);

}  // namespace rectool
