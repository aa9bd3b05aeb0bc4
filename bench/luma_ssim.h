#pragma once
// How alike a decoded frame's luma is to the picture it should show: the
// structural similarity (SSIM) of 8 x 8 windows every 4 pixels, with the usual
// constants for 8-bit samples, averaged; the picture's luma as BT.709 limited
// range gives it. 1 is the same picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/image.h"

namespace bench {

inline double lumaSsim(const rec::Image& picture, const std::uint8_t* luma, std::ptrdiff_t stride) {
    const int bw = picture.width / 4, bh = picture.height / 4;
    if (bw < 2 || bh < 2) return 1;
    // Sums of each 4 x 4 block: a, b, a², b², ab; a window is four of them.
    struct Sums {
        double a = 0, b = 0, aa = 0, bb = 0, ab = 0;
    };
    std::vector<Sums> blocks(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh));
    for (int y = 0; y < bh * 4; ++y) {
        const std::uint32_t* row = picture.row(y);
        const std::uint8_t* decoded = luma + y * stride;
        for (int x = 0; x < bw * 4; ++x) {
            const std::uint32_t p = row[x];
            const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            const double a = 16 + 219.0 / 255.0 * (0.2126 * r + 0.7152 * g + 0.0722 * bl), b = decoded[x];
            Sums& s = blocks[static_cast<std::size_t>(y / 4) * static_cast<std::size_t>(bw) +
                             static_cast<std::size_t>(x / 4)];
            s.a += a;
            s.b += b;
            s.aa += a * a;
            s.bb += b * b;
            s.ab += a * b;
        }
    }
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255), n = 64;
    double total = 0;
    for (int y = 0; y + 1 < bh; ++y)
        for (int x = 0; x + 1 < bw; ++x) {
            Sums w;
            for (const int at : {y * bw + x, y * bw + x + 1, (y + 1) * bw + x, (y + 1) * bw + x + 1}) {
                const Sums& s = blocks[static_cast<std::size_t>(at)];
                w.a += s.a, w.b += s.b, w.aa += s.aa, w.bb += s.bb, w.ab += s.ab;
            }
            const double ma = w.a / n, mb = w.b / n;
            const double va = w.aa / n - ma * ma, vb = w.bb / n - mb * mb, cov = w.ab / n - ma * mb;
            total += (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
        }
    return total / (static_cast<double>(bw - 1) * static_cast<double>(bh - 1));
}

}  // namespace bench
