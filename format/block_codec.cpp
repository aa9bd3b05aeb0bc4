#include "block_codec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bmp.h"

namespace rec {
namespace {

// The working words of a payload: `stored` words at `bytes`, then zero words up
// to `count`. When stored < count, the last stored word is 0.
struct WordStream {
    const std::uint8_t* bytes = nullptr;
    std::size_t stored = 0;
    std::uint64_t count = 0;

    std::uint16_t at(std::uint64_t i) const { return i < stored ? loadU16(bytes + 2 * i) : 0; }
};

// Bit i is set when word i of the 64 words at p is 0.
inline std::uint64_t zeroWordMask(const std::uint8_t* p) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int j = 0; j < 4; ++j, p += 32) {
        __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
        __m128i b =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), zero);
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))}
                << (16 * j);
    }
#else
    for (int i = 0; i < 64; ++i) mask |= std::uint64_t{loadU16(p + 2 * i) == 0} << i;
#endif
    return mask;
}

// Where the escapes of a word stream start and how many words it expands to.
struct Escapes {
    std::vector<std::uint32_t> starts;
    std::uint64_t outputWords = 0;
};

// Escapes are found from the zero words alone. Words 0, 0, n with n != 0 at a
// word where the walk stands start an escape. The walk skips the three words
// after an escape's start; its second word cannot start (0, 0, n) as n follows
// it, nor can n itself, so only a candidate three words after an escape, whose
// first 0 is that escape's repeated value, is no escape.
Escapes findEscapes(const WordStream& in) {
    Escapes e;
    const std::uint64_t n = in.count;
    // Escapes start at 1 <= p < n - 3, and their run length (word p + 2) is stored.
    const std::size_t end = static_cast<std::size_t>(
        std::min<std::uint64_t>(n >= 3 ? n - 3 : 0, in.stored >= 2 ? in.stored - 2 : 0));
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
        std::uint64_t candidates = zeros & (zeros >> 1 | zero64 << 63) &
                                   ~(zeros >> 2 | zero64 << 62 | zero65 << 63) & ~taken;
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

// Hands the output of `in` to sink in order: Sink::literals(p, k) takes the k
// little-endian words at p, Sink::run(k, v) k copies of v; either may return
// false to stop.
template <class Sink>
void replay(const WordStream& in, const Escapes& escapes, Sink& sink) {
    if (in.count == 0) return;
    const std::uint8_t* w = in.bytes;
    if (!sink.literals(w, 1)) return;
    std::size_t pos = 1;
    for (const std::uint32_t start : escapes.starts) {
        if (!sink.literals(w + 2 * pos, start - pos)) return;
        if (!sink.run(loadU16(w + 2 * start + 4), in.at(start + 3))) return;
        pos = start + 4;
    }
    if (pos < in.stored && !sink.literals(w + 2 * pos, in.stored - pos)) return;
    const std::uint64_t zerosLeft = in.count - std::max<std::uint64_t>(pos, in.stored);
    if (zerosLeft > 0) sink.run(zerosLeft, 0);
}

// Keeps the first `room` output words.
struct WordSink {
    std::uint16_t* out;
    std::size_t room;
    std::size_t size = 0;
    bool literals(const std::uint8_t* p, std::size_t k) {
        k = std::min(k, room - size);
        std::memcpy(out + size, p, 2 * k);
        return (size += k) < room;
    }
    bool run(std::uint64_t k, std::uint16_t v) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(k, room - size));
        std::fill_n(out + size, n, v);
        return (size += n) < room;
    }
};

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
        for (std::size_t i = 0; i + 4 < n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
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
    PixelSink(const BmpLayout& layout, std::uint32_t* pixels, const std::uint8_t* streamEnd)
        : pixels_(pixels),
          streamEnd_(streamEnd),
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
                for (int i = 0; i < 16; i += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst_ + i), c);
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
                dst_ = pixels_ + static_cast<std::size_t>(y) * width_;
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
    std::size_t width_;
    int height_;
    bool topDown_;
    std::size_t padWords_;
    Part part_ = Part::Header;
    std::size_t left_;  // words left in the current part
    int row_ = 0;       // stored rows begun
    std::uint32_t* dst_ = nullptr;
};

PictureDecode failure(std::string message) {
    return {false, std::move(message)};
}

// Loads the output of `in` as a BMP into target, failing as the plain way would:
// too many words first, then whatever the bitmap loader finds.
PictureDecode loadOutput(const WordStream& in, std::int64_t capacity, Image& target) {
    const Escapes escapes = findEscapes(in);
    if (escapes.outputWords > static_cast<std::uint64_t>(std::max<std::int64_t>(capacity, 0)))
        return failure(kOutputOverflowText);

    // As many words as any BMP's headers, masks and palette can take (14 + 124 +
    // 16 + 1024 bytes): the verdict on them is the same here as on all words.
    std::uint16_t head[640];
    WordSink headSink{head, std::size(head)};
    replay(in, escapes, headSink);
    BmpLayout layout;
    std::string error;
    if (!readBmpHeaders(Bytes(reinterpret_cast<const std::uint8_t*>(head), headSink.size * 2),
                        layout, error) ||
        !checkBmpRows(layout, 2 * escapes.outputWords, error))
        return failure(error);

    if (layout.isRgb565() && layout.pixelOffset % 2 == 0) {  // what recordings hold
        // Nothing can fail now: the pixels go straight into target, whose buffer
        // is kept when it is large enough (a frame buffer decoded again).
        target.pixels.resize(static_cast<std::size_t>(layout.width) *
                             static_cast<std::size_t>(layout.height));
        target.width = layout.width;
        target.height = layout.height;
        PixelSink sink(layout, target.pixels.data(), in.bytes + 2 * in.stored);
        replay(in, escapes, sink);
        return {true, {}};
    }

    // Any other bitmap goes through the loader, with the words it reads (a long
    // run of zeros after the rows is never read, so never written out).
    const std::uint64_t needed =
        std::max<std::uint64_t>(layout.rowsEnd(), 14 + layout.dib.tableEnd);
    std::vector<std::uint16_t> words(
        static_cast<std::size_t>(std::min(escapes.outputWords, (needed + 1) / 2)));
    WordSink sink{words.data(), words.size()};
    replay(in, escapes, sink);
    if (!loadBmp(Bytes(reinterpret_cast<const std::uint8_t*>(words.data()), words.size() * 2),
                 target, error))
        return failure(error);
    return {true, {}};
}

// --- the zlib layer -------------------------------------------------------

// The working bytes of a packed payload: what the zlib stream inflated to, kept
// as far as it can matter, followed by zeros up to `length` bytes.
struct Inflated {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t kept = 0;      // inflated bytes held in data (zero padded behind)
    std::uint64_t length = 0;  // unpackedSize + 1
};

constexpr std::size_t kPad = 8;  // zero bytes behind the kept ones

// Inflates `stream` exactly as zlib's one-shot uncompress() with a destination of
// `length` bytes accepts or refuses it: the stream must end, with a good
// checksum, within `length` bytes (bytes after its end are ignored). Keeps at
// most `keepLimit` bytes; the rest is inflated only to check the stream. The
// buffer grows with what the stream really inflates to, never from `length`.
// zlib still reads the 4-byte checksum after the last block but leaves the
// comparing to us: libdeflate's Adler-32 is several times faster.
bool inflateLikeUncompress(Bytes stream, std::uint64_t length, std::uint64_t keepLimit,
                           Inflated& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    inflateValidate(&zs, 0);
    std::uint32_t adler = 1;
    zs.next_in = const_cast<Bytef*>(stream.data());
    std::size_t inputLeft = stream.size();

    const std::uint64_t keepMax = std::min(length, keepLimit);
    std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(
        keepMax, std::max<std::uint64_t>(64 * 1024, 64 * std::uint64_t{stream.size()})));
    std::unique_ptr<std::uint8_t[]> buffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(capacity + kPad);
    std::uint8_t scratch[16 * 1024];
    const uInt maxChunk = 1u << 30;
    std::uint64_t produced = 0;
    std::size_t kept = 0;
    bool keeping = true;
    int ret = Z_OK;
    while (ret == Z_OK) {
        if (zs.avail_in == 0 && inputLeft > 0) {
            zs.avail_in = static_cast<uInt>(std::min<std::size_t>(inputLeft, maxChunk));
            inputLeft -= zs.avail_in;
        }
        if (zs.avail_out == 0) {
            keeping = kept < keepMax;
            if (keeping) {
                if (kept == capacity) {  // grow with the data actually inflated
                    const std::size_t grown = static_cast<std::size_t>(
                        std::min<std::uint64_t>(keepMax, 2 * std::uint64_t{capacity}));
                    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown + kPad);
                    std::memcpy(bigger.get(), buffer.get(), kept);
                    buffer = std::move(bigger);
                    capacity = grown;
                }
                zs.next_out = buffer.get() + kept;
                zs.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - kept, maxChunk));
            } else {  // 0 once `length` bytes are out: then only the stream's end may follow
                zs.next_out = scratch;
                zs.avail_out =
                    static_cast<uInt>(std::min<std::uint64_t>(sizeof scratch, length - produced));
            }
        }
        const uInt before = zs.avail_out;
        ret = inflate(&zs, Z_NO_FLUSH);
        const uInt wrote = before - zs.avail_out;
        adler = libdeflate_adler32(adler, zs.next_out - wrote, wrote);
        produced += wrote;
        if (keeping) kept += wrote;
    }
    inflateEnd(&zs);
    if (ret != Z_STREAM_END) return false;  // includes a stream longer than `length`
    // At its end the stream stands right after the checksum (big-endian).
    const std::uint8_t* check = zs.next_in - 4;
    if ((std::uint32_t{check[0]} << 24 | std::uint32_t{check[1]} << 16 |
         std::uint32_t{check[2]} << 8 | check[3]) != adler)
        return false;
    std::memset(buffer.get() + kept, 0, kPad);
    out.data = std::move(buffer);
    out.kept = kept;
    out.length = length;
    return true;
}

}  // namespace

std::int64_t capacityWords(std::int32_t width, std::int32_t height) {
    const std::int64_t rowBytes = ((std::int64_t{width} * 16 + 31) / 32) * 4;
    return (rowBytes * height + 5120) / 2;
}

bool expandWords(Bytes stream, std::int64_t maxWords, std::vector<std::uint16_t>& out) {
    const WordStream in{stream.data(), stream.size() / 2, stream.size() / 2};
    const Escapes escapes = findEscapes(in);
    out.clear();
    if (escapes.outputWords > static_cast<std::uint64_t>(std::max<std::int64_t>(maxWords, 0)))
        return false;
    out.resize(static_cast<std::size_t>(escapes.outputWords));
    WordSink sink{out.data(), out.size()};
    replay(in, escapes, sink);
    return true;
}

PictureDecode decodeBlockImage(Bytes payload, std::int32_t kind, std::int32_t width,
                               std::int32_t height, Image& target) {
    if (kind < 1 || kind > 3)
        return failure("image coding kind " + std::to_string(kind) + " is not a block codec kind");
    const std::int64_t capacity = capacityWords(width, height);
    if (kind == 1)
        return loadOutput({payload.data(), payload.size() / 2, payload.size() / 2}, capacity,
                          target);

    if (payload.size() < 4) return failure(kInflateFailedText);
    const std::int32_t unpackedSize = loadI32(payload.data());
    if (unpackedSize < 0) return failure(kInflateFailedText);
    const std::uint64_t length = std::uint64_t{static_cast<std::uint32_t>(unpackedSize)} + 1;
    // n words expand to at least (n - 1) / 4 + 1 words, so bytes past 8 x capacity
    // cannot be part of an output that fits; they only need to inflate cleanly.
    const std::uint64_t keepLimit =
        8 * static_cast<std::uint64_t>(std::max<std::int64_t>(capacity, 0)) + 16;
    Inflated inflated;
    if (!inflateLikeUncompress(payload.subspan(4), length, keepLimit, inflated))
        return failure(kInflateFailedText);
    // The kept bytes as words, then one zero word, then the zeros up to `length`.
    // Bytes inflated past keepLimit count as zeros: the output is too long either way.
    const std::uint64_t count = length / 2;
    const std::size_t stored =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, (inflated.kept + 1) / 2 + 1));
    return loadOutput({inflated.data.get(), stored, count}, capacity, target);
}

std::vector<std::uint8_t> encodeWords(std::span<const std::uint16_t> words) {
    std::vector<std::uint8_t> out;
    out.reserve(words.size() * 2);
    auto put = [&out](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    if (words.empty()) return out;
    put(words[0]);  // word 0 is always read as a literal
    const std::size_t n = words.size();
    for (std::size_t i = 1; i < n;) {
        const std::uint16_t v = words[i];
        std::size_t j = i + 1;
        while (j < n && words[j] == v && j - i < 65535) ++j;
        const std::size_t run = j - i;
        // Zeros: two literal zeros before a non-zero word would read as an escape,
        // so every run of two or more zeros becomes one; a single zero stays literal.
        if (run >= (v == 0 ? 2u : 5u)) {
            put(0);
            put(0);
            put(static_cast<std::uint32_t>(run));
            put(v);
        } else {
            for (std::size_t k = 0; k < run; ++k) put(v);
        }
        i = j;
    }
    return out;
}

std::vector<std::uint8_t> encodeBlockImage(const Image& picture, std::int32_t kind) {
    if (kind < 1 || kind > 3) throw std::invalid_argument("block codec kind must be 1, 2 or 3");
    const std::vector<std::uint8_t> bmp = writeBmp565(picture);
    std::vector<std::uint16_t> words(bmp.size() / 2);
    std::memcpy(words.data(), bmp.data(), words.size() * 2);
    std::vector<std::uint8_t> stream = encodeWords(words);
    if (kind == 1) return stream;

    uLongf packedSize = compressBound(static_cast<uLong>(stream.size()));
    std::vector<std::uint8_t> payload(4 + packedSize);
    const std::uint32_t unpackedSize = static_cast<std::uint32_t>(stream.size());
    std::memcpy(payload.data(), &unpackedSize, 4);
    if (compress2(payload.data() + 4, &packedSize, stream.data(), static_cast<uLong>(stream.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    payload.resize(4 + packedSize);
    return payload;
}

}  // namespace rec
