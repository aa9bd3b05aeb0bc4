#include "format/block_rgb565.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rec::detail {
namespace {

// Long fills use the x86 string store, except where AddressSanitizer should see
// every write.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define RECPLAY_STRING_FILL 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef RECPLAY_STRING_FILL
#endif
#endif
#endif

inline void fillPixels(std::uint32_t* dst, std::size_t n, std::uint32_t colour) {
#if defined(RECPLAY_STRING_FILL)
    if (n >= 256) {  // the string store beats vector stores on long runs (a screen's background)
        asm volatile("rep stosl" : "+D"(dst), "+c"(n) : "a"(colour) : "memory");
        return;
    }
#endif
#if defined(__SSE2__)
    if (n >= 4) {  // the last four may overlap the ones before
        const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
        for (std::size_t i = 0; i + 4 < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), v);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) dst[i] = colour;
}

// Expands an RGB565 BMP straight into its pixels: output words are mapped, in
// file order, to the header, a pixel row, a row's padding word or what follows
// the rows; only pixel words are written. The output must be known to reach the
// end of the last row: short pieces are then written 8 or 16 pixels wide, and
// the pixels written past a piece are written again by the pieces after it.
class PixelSink {
public:
    PixelSink(const BmpLayout& layout, std::uint32_t* pixels, std::size_t stride, const std::uint8_t* streamEnd)
        : pixels_(pixels),
          streamEnd_(streamEnd),
          stride_(stride),
          width_(static_cast<std::size_t>(layout.width)),
          height_(layout.height),
          topDown_(layout.topDown),
          padWords_(layout.stride / 2 - static_cast<std::size_t>(layout.width)),
          left_(layout.pixelOffset / 2) {}

    [[gnu::always_inline]] bool literals(const std::uint8_t* p, std::size_t k) {
        if (part_ == Part::Row && k <= left_) {  // the usual case: inside one row
#if defined(__SSE2__)
            if (k <= 8 && left_ >= 8 && streamEnd_ - p >= 16) {
                __m128i lo, hi;
                detail::rgb565ToArgb8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lo, hi);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst_), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst_ + 4), hi);
            } else
#endif
                convertRgb565(p, dst_, k);
            dst_ += k, left_ -= k;
        } else {
            spread(p, k, 0);
        }
        return true;
    }

    [[gnu::always_inline]] bool run(std::uint64_t k, std::uint16_t v) {
        const std::uint32_t colour = rgb565ToArgb(v);
        if (part_ == Part::Row && k <= left_) {
#if defined(__SSE2__)
            if (k <= 16 && left_ >= 16) {
                const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
                for (int i = 0; i < 16; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst_ + i), c);
            } else
#endif
                fillPixels(dst_, static_cast<std::size_t>(k), colour);
            dst_ += k, left_ -= static_cast<std::size_t>(k);
        } else {
            spread(nullptr, k, colour);
        }
        return true;
    }

private:
    enum class Part { Header, Row, Padding, AfterRows };

    // Words that reach into the next part: literals from p, or k copies of colour.
    void spread(const std::uint8_t* p, std::uint64_t k, std::uint32_t colour) {
        while (k > 0) {
            if (left_ == 0) nextPart();
            const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(k, left_));
            if (part_ == Part::Row) {
                if (p != nullptr) {
                    convertRgb565(p, dst_, m);
                } else {
                    fillPixels(dst_, m, colour);
                }
                dst_ += m;
            }
            if (p != nullptr) p += 2 * m;
            k -= m, left_ -= m;
        }
    }

    void nextPart() {
        while (left_ == 0) {
            if (part_ == Part::Row && padWords_ > 0) {
                part_ = Part::Padding;
                left_ = padWords_;
            } else if (row_ < height_) {
                const int y = topDown_ ? row_ : height_ - 1 - row_;
                dst_ = pixels_ + static_cast<std::size_t>(y) * stride_;
                part_ = Part::Row;
                left_ = width_;
                ++row_;
            } else {
                part_ = Part::AfterRows;
                left_ = std::numeric_limits<std::size_t>::max();
            }
        }
    }

    std::uint32_t* pixels_;
    const std::uint8_t* streamEnd_;
    std::size_t stride_;
    std::size_t width_;
    int height_;
    bool topDown_;
    std::size_t padWords_;
    Part part_ = Part::Header;
    std::size_t left_;  // words left in the current part
    int row_ = 0;       // stored rows begun
    std::uint32_t* dst_ = nullptr;
};

}  // namespace

void expandRgb565Bmp(const WordStream& in, const Escapes& escapes, const BmpLayout& layout, std::uint32_t* pixels,
                     std::size_t stride) {
    PixelSink sink(layout, pixels, stride, in.bytes + 2 * in.stored);
    replay(in, escapes, sink);
}

}  // namespace rec::detail
