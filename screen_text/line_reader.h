#pragma once
// Reading the lines of text in a part of a picture with Tesseract. One reader
// holds one Tesseract instance with its languages loaded (a second or so for
// Chinese): make one per thread and reuse it.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/image.h"
#include "format/rect.h"

namespace tesseract {
class TessBaseAPI;
}

namespace screen_text {

inline constexpr const char* kDefaultLanguages = "eng+chi_sim";

// A language whose data is not installed; `package` is the Debian package
// that brings it.
struct MissingLanguage : std::runtime_error {
    MissingLanguage(const std::string& language, std::string package);
    std::string package;
};

// Tesseract's language names: letters, digits and '_', joined by '+'.
bool validLanguages(const std::string& languages);

// "chi_sim" -> "tesseract-ocr-chi-sim".
std::string languagePackage(const std::string& language);

struct Line {
    std::string text;  // tidied (text_lines.h)
    rec::Rect box;     // in the picture's pixels
    float confidence = 0;
};

class LineReader {
public:
    // Throws MissingLanguage, or std::runtime_error when Tesseract does not start.
    explicit LineReader(const std::string& languages = kDefaultLanguages);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Every line of `region` (clipped to the picture) that reads with at least
    // `minConfidence` (0..100) and holds a letter, a digit or an ideograph.
    std::vector<Line> read(const rec::Image& picture, const rec::Rect& region, float minConfidence);

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    std::vector<unsigned char> grey_;  // reused between regions
};

}  // namespace screen_text
