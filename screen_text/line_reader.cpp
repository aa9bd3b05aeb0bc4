#include "screen_text/line_reader.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cctype>

#include "screen_text/text_lines.h"

namespace screen_text {
namespace {

// Tesseract reads best with letters 20 to 30 pixels high; screen text is 12 to
// 16, so regions are read at twice their size unless that gets very large.
constexpr int kScale = 2;
constexpr long kLargestScaledPixels = 24L * 1000 * 1000;
constexpr int kScreenDpi = 96;

std::vector<std::string> splitLanguages(const std::string& languages) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= languages.size()) {
        const std::size_t plus = std::min(languages.find('+', at), languages.size());
        out.push_back(languages.substr(at, plus - at));
        at = plus + 1;
    }
    return out;
}

// Tesseract's own messages (a missing file, its warnings) go nowhere: errors
// are ours to say, in one line.
void quieten(tesseract::TessBaseAPI& api) {
    api.SetVariable("debug_file", "/dev/null");
    // Leptonica, beneath it, writes its complaints to standard error itself.
    setMsgSeverity(L_SEVERITY_NONE);
}

bool starts(const std::string& language) {
    tesseract::TessBaseAPI probe;
    quieten(probe);
    return probe.Init(nullptr, language.c_str()) == 0;
}

std::uint8_t luminance(std::uint32_t p) {
    const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
}

// Light text on a dark ground (a terminal, a dark theme) is turned dark on
// light: Tesseract reads each line that way first and tries it inverted only
// when that reads badly, which for a dark screen would be every line twice.
bool darkGround(const rec::Image& picture, const rec::Rect& r) {
    long sum = 0, count = 0;
    const int step = std::max(1, std::max(r.width, r.height) / 64);
    for (int y = r.y; y < r.bottom(); y += step)
        for (int x = r.x; x < r.right(); x += step, ++count) sum += luminance(picture.at(x, y));
    return count > 0 && sum / count < 100;
}

// The region in grey, scaled up `scale` times with bilinear filtering (sample
// centres aligned, edges clamped), and dark on light.
void scaledGrey(const rec::Image& picture, const rec::Rect& r, int scale, std::vector<unsigned char>& out) {
    const bool invert = darkGround(picture, r);
    const int w = r.width * scale, h = r.height * scale;
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    auto grey = [&](int x, int y) {
        x = std::clamp(x, 0, r.width - 1);
        y = std::clamp(y, 0, r.height - 1);
        return static_cast<int>(luminance(picture.at(r.x + x, r.y + y)));
    };
    for (int Y = 0; Y < h; ++Y) {
        // Fixed point, 8 fractional bits: source = (dest + 0.5) / scale - 0.5
        const int sy = ((2 * Y + 1) * 256) / (2 * scale) - 128;
        const int y0 = sy >> 8, fy = sy & 255;
        unsigned char* row = out.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(w);
        for (int X = 0; X < w; ++X) {
            const int sx = ((2 * X + 1) * 256) / (2 * scale) - 128;
            const int x0 = sx >> 8, fx = sx & 255;
            const int top = grey(x0, y0) * (256 - fx) + grey(x0 + 1, y0) * fx;
            const int bottom = grey(x0, y0 + 1) * (256 - fx) + grey(x0 + 1, y0 + 1) * fx;
            const int v = (top * (256 - fy) + bottom * fy + (1 << 15)) >> 16;
            row[X] = static_cast<unsigned char>(invert ? 255 - v : v);
        }
    }
}

}  // namespace

MissingLanguage::MissingLanguage(const std::string& language, std::string p)
    : std::runtime_error("the text reader's data for " + language + " is not installed (Debian package " + p + ")"),
      package(std::move(p)) {}

bool validLanguages(const std::string& languages) {
    for (const std::string& l : splitLanguages(languages)) {
        if (l.empty() || l.size() > 32) return false;
        for (char c : l)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

std::string languagePackage(const std::string& language) {
    std::string name = "tesseract-ocr-";
    for (char c : language) name += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

LineReader::LineReader(const std::string& languages) : api_(std::make_unique<tesseract::TessBaseAPI>()) {
    if (!validLanguages(languages)) throw std::invalid_argument("not a list of languages: " + languages);
    quieten(*api_);
    if (api_->Init(nullptr, languages.c_str()) != 0) {
        // Only now is each asked on its own, to name the one that is missing.
        for (const std::string& l : splitLanguages(languages))
            if (!starts(l)) throw MissingLanguage(l, languagePackage(l));
        throw std::runtime_error("the text reader does not start with " + languages);
    }
    // Tesseract starts without a missing language after the first.
    std::vector<std::string> loaded;
    api_->GetLoadedLanguagesAsVector(&loaded);
    for (const std::string& l : splitLanguages(languages))
        if (std::find(loaded.begin(), loaded.end(), l) == loaded.end()) throw MissingLanguage(l, languagePackage(l));
    // What is read is a line of a screen, or a few that touch: one block of
    // text, not a page to be cut into columns (which cuts a listing's rows
    // into their columns, and leaves some out).
    api_->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
}

LineReader::~LineReader() {
    if (api_) api_->End();
}

std::vector<Line> LineReader::read(const rec::Image& picture, const rec::Rect& region, float minConfidence) {
    const rec::Rect r = region.clipped(picture.width, picture.height);
    if (r.empty()) return {};
    // Tesseract runs parts of a line's reading on OpenMP's threads. Beside
    // other readers, or anything else on a few processors, they only get in
    // the way (four times as long on two busy processors). OMP_THREAD_LIMIT
    // is read only when the program starts, and this setting is the calling
    // thread's own: so it is made by every thread that reads.
    omp_set_max_active_levels(0);
    const long pixels = static_cast<long>(r.width) * r.height;
    const int scale = pixels * kScale * kScale <= kLargestScaledPixels ? kScale : 1;
    scaledGrey(picture, r, scale, grey_);
    api_->SetImage(grey_.data(), r.width * scale, r.height * scale, 1, r.width * scale);
    api_->SetSourceResolution(kScreenDpi * scale);
    std::vector<Line> lines;
    if (api_->Recognize(nullptr) != 0) return lines;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it) return lines;
    do {
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!text) continue;
        const float confidence = it->Confidence(tesseract::RIL_TEXTLINE);
        std::string tidy = tidyLine(text.get());
        if (confidence < minConfidence || !hasReadableCharacter(tidy)) continue;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &x0, &y0, &x1, &y1)) continue;
        // Back to picture pixels, rounding outwards.
        const int bx = r.x + x0 / scale, by = r.y + y0 / scale;
        const int bx1 = r.x + (x1 + scale - 1) / scale, by1 = r.y + (y1 + scale - 1) / scale;
        lines.push_back({std::move(tidy), {bx, by, bx1 - bx, by1 - by}, confidence});
    } while (it->Next(tesseract::RIL_TEXTLINE));
    api_->Clear();
    return lines;
}

}  // namespace screen_text
