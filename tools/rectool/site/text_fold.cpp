/*
 * Reduces text to a form in which spacing, case and easily confused letters no longer matter.
 * ASCII takes a short path without ICU; other text is normalized, lower-cased and then filtered by
 * code point. Both paths share isSpace and confusable, so a change there reaches both. For
 * example, "Hi 10" folds to "hllo".
 */
#include "tools/rectool/site/text_fold.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <stdexcept>

#include "format/utf8.h"

namespace rectool {

namespace {

// JavaScript's \s (all of it in the Basic Multilingual Plane).
bool isSpace(char32_t c) {
    return c == 32 || (c >= 9 && c <= 13) || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 ||
           c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

// After lower-casing: the letters reading confuses as one.
char32_t confusable(char32_t c) {
    if (c == U'i' || c == U'1' || c == U'|') return U'l';
    if (c == U'0') return U'o';
    return c;
}

const icu::Normalizer2& nfkc() {
    // Looked up once and owned by ICU, so it is never deleted; if the lookup throws, the next call
    // tries again.
    static const icu::Normalizer2* const instance = [] {
        UErrorCode error = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(error);
        if (U_FAILURE(error)) throw std::runtime_error(std::string("ICU's NFKC data: ") + u_errorName(error));
        return n;
    }();
    return *instance;
}

}  // namespace

std::u32string foldedText(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    bool ascii = true;
    // NFKC leaves ASCII unchanged, so skipping it gives the same result.
    for (const char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {  // most of the text on screen: no ICU
        for (const char byte : utf8) {
            char32_t c = static_cast<unsigned char>(byte);
            if (isSpace(c)) continue;
            if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
            out += confusable(c);
        }
        return out;
    }
    UErrorCode error = U_ZERO_ERROR;
    // Normalizing comes first so that compatibility forms reach the later steps as plain letters:
    // a full-width 1 becomes 1, then l.
    icu::UnicodeString text = nfkc().normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))), error);
    if (U_FAILURE(error)) throw std::runtime_error(std::string("NFKC: ") + u_errorName(error));
    text.toLower(icu::Locale::getRoot());
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        // A code point outside the Basic Multilingual Plane takes two UTF-16 units, so the step is
        // 1 or 2.
        i += U16_LENGTH(c);
        if (!isSpace(static_cast<char32_t>(c))) out += confusable(static_cast<char32_t>(c));
    }
    return out;
}

std::string foldedUtf8(std::string_view utf8) {
    return rec::utf8Of(foldedText(utf8));
}

}  // namespace rectool
