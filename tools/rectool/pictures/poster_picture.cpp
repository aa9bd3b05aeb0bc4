#include "tools/rectool/pictures/poster_picture.h"

#include <algorithm>
#include <cmath>

#include "format/recording_decoder.h"
#include "tools/rectool/common/args.h"

namespace rectool {

rec::Image pictureWithCursor(const OpenRecording& r, const rec::Section& section, int frame) {
    auto rebuilt = rec::rebuildPicture(r.bytes(), section, frame);
    if (!rebuilt) throw FileError(rebuilt.error());
    if (rebuilt->hasCursor)
        rec::drawImageBlended(rebuilt->picture, rebuilt->cursorIcon, rebuilt->cursor.x, rebuilt->cursor.y);
    return std::move(rebuilt->picture);
}

namespace {

// For each of `to` output pixels, the source pixels of `from` it covers and
// how much of each (area averaging: every source pixel counts by the share of
// it that falls in the output pixel).
struct Span {
    int first = 0;
    std::vector<float> weights;  // summing to 1
};

std::vector<Span> spans(int from, int to) {
    std::vector<Span> out(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * scale, end = (i + 1) * scale;
        Span& s = out[static_cast<std::size_t>(i)];
        s.first = static_cast<int>(start);
        for (int k = s.first; k < from && k < end; ++k)
            s.weights.push_back(
                static_cast<float>((std::min<double>(k + 1, end) - std::max<double>(k, start)) / scale));
    }
    return out;
}

}  // namespace

// Our own scaling rather than a library's: a picture is made smaller only,
// where averaging areas is exact and quick, and rectool's light commands
// (thumbnail) then need no image library of the size of QtGui or swscale.
rec::Image scaledToFit(const rec::Image& picture, int longest) {
    const int side = std::max(picture.width, picture.height);
    if (picture.empty() || side <= longest) return picture;
    const double scale = static_cast<double>(longest) / side;
    const int w = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
    const std::vector<Span> columns = spans(picture.width, w), rows = spans(picture.height, h);
    // Rows first: each output row is a weighted sum of source rows, in floats.
    std::vector<float> line(static_cast<std::size_t>(picture.width) * 3);
    rec::Image out(w, h);
    for (int y = 0; y < h; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const Span& r = rows[static_cast<std::size_t>(y)];
        for (std::size_t k = 0; k < r.weights.size(); ++k) {
            const std::uint32_t* source = picture.row(r.first + static_cast<int>(k));
            const float weight = r.weights[k];
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t p = source[x];
                float* sum = &line[static_cast<std::size_t>(x) * 3];
                sum[0] += weight * static_cast<float>(p >> 16 & 0xFF);
                sum[1] += weight * static_cast<float>(p >> 8 & 0xFF);
                sum[2] += weight * static_cast<float>(p & 0xFF);
            }
        }
        std::uint32_t* target = out.row(y);
        for (int x = 0; x < w; ++x) {
            const Span& c = columns[static_cast<std::size_t>(x)];
            float rgb[3] = {0, 0, 0};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const float* sum = &line[(static_cast<std::size_t>(c.first) + k) * 3];
                for (int i = 0; i < 3; ++i) rgb[i] += c.weights[k] * sum[i];
            }
            auto channel = [](float v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
            target[x] = 0xFF000000u | channel(rgb[0]) << 16 | channel(rgb[1]) << 8 | channel(rgb[2]);
        }
    }
    return out;
}

}  // namespace rectool
