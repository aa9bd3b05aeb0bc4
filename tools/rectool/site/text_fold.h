#pragma once
// The text as the site's search compares it, exactly as the page's foldText
// (web/src/text_match.js) folds it: NFKC when not ASCII, lower case as
// JavaScript's toLowerCase (ICU's root locale, as V8 does it), JavaScript's
// white space dropped, i 1 | as l and 0 as o. The index is built from this
// fold and the page searches with its own, so the two must agree letter for
// letter.
#include <string>
#include <string_view>

namespace rectool {

// The folded text as code points. Bytes that are not UTF-8 read as U+FFFD.
std::u32string foldedText(std::string_view utf8);

// The same as UTF-8.
std::string foldedUtf8(std::string_view utf8);

}  // namespace rectool
