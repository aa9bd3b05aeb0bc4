#pragma once
// What the site's search index is keyed by, taken over a folded text's code
// points (text_fold.h): every three in a row (a trigram), and for Chinese,
// where a query of one or two characters is common, every ideograph alone
// and every two ideographs in a row. A query of three or more code points
// selects the blocks holding all its trigrams; one or two ideographs, the
// blocks holding it as a key. Keys only select: every moment found is then
// checked against the query itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rectool {

// One to three code points in one number: each plus one in 21 bits, the
// first highest, an unused place 0. Never 0.
using SearchKey = std::uint64_t;

bool isIdeograph(char32_t c);

SearchKey searchKey(std::u32string_view codePoints);  // 1 to 3 of them
std::u32string keyCodePoints(SearchKey key);
std::string keyUtf8(SearchKey key);
// The key of text written as UTF-8 (as a fragment file holds it); 0 when it
// is not one to three code points.
SearchKey keyOfUtf8(std::string_view utf8);

// Appends the keys of one folded text, repeats and all.
void appendTextKeys(std::u32string_view folded, std::vector<SearchKey>& keys);

}  // namespace rectool
