#include "format/block_escapes.h"

#include <bit>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rec::detail {
namespace {

// Bit i is set when word i of the 64 words at p is 0.
inline std::uint64_t zeroWordMask(const std::uint8_t* p) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int j = 0; j < 4; ++j, p += 32) {
        __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
        __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), zero);
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))} << (16 * j);
    }
#else
    for (int i = 0; i < 64; ++i) mask |= std::uint64_t{loadU16(p + 2 * i) == 0} << i;
#endif
    return mask;
}

}  // namespace

// Escapes are found from the zero words alone. Words 0, 0, n with n != 0 at a
// word where the walk stands start an escape. The walk skips the three words
// after an escape's start; its second word cannot start (0, 0, n) as n follows
// it, nor can n itself, so only a candidate three words after an escape, whose
// first 0 is that escape's repeated value, is no escape.
Escapes findEscapes(const WordStream& in) {
    Escapes e;
    const std::uint64_t n = in.count;
    // Escapes start at 1 <= p < n - 3, and their run length (word p + 2) is stored.
    const std::size_t end =
        static_cast<std::size_t>(std::min<std::uint64_t>(n >= 3 ? n - 3 : 0, in.stored >= 2 ? in.stored - 2 : 0));
    std::uint64_t runWords = 0;
    std::uint64_t taken = 0;  // candidates of this window ruled out by escapes of the last
    std::uint16_t last[68];   // the final window, zero padded
    for (std::size_t base = 0; base < end; base += 64) {
        const std::uint8_t* w = in.bytes + 2 * base;
        if (base + std::size(last) > in.stored) {
            for (std::size_t i = 0; i < std::size(last); ++i) last[i] = in.at(base + i);
            w = reinterpret_cast<const std::uint8_t*>(last);
        }
        // Bit p: words p and p + 1 are 0 and word p + 2 is not.
        const std::uint64_t zeros = zeroWordMask(w);
        const std::uint64_t zero64 = loadU16(w + 128) == 0, zero65 = loadU16(w + 130) == 0;
        std::uint64_t candidates =
            zeros & (zeros >> 1 | zero64 << 63) & ~(zeros >> 2 | zero64 << 62 | zero65 << 63) & ~taken;
        if (base == 0) candidates &= ~std::uint64_t{1};  // word 0 is always a literal
        if (end - base < 64) candidates &= (std::uint64_t{1} << (end - base)) - 1;
        std::uint64_t escapes = candidates;
        if ((candidates & candidates << 3) != 0) {  // rare: the earlier of two decides
            escapes = 0;
            for (std::uint64_t m = candidates; m != 0; m &= m - 1) {
                const int p = std::countr_zero(m);
                if (p < 3 || (escapes >> (p - 3) & 1) == 0) escapes |= std::uint64_t{1} << p;
            }
        }
        taken = escapes >> 61;
        for (std::uint64_t m = escapes; m != 0; m &= m - 1) {
            const int p = std::countr_zero(m);
            e.starts.push_back(static_cast<std::uint32_t>(base + static_cast<std::size_t>(p)));
            runWords += loadU16(w + 2 * p + 4);
        }
    }
    e.outputWords = n - 4 * std::uint64_t{e.starts.size()} + runWords;
    return e;
}

}  // namespace rec::detail
