#include "format/audio_huffman.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/format_error.h"

namespace rec::detail {
namespace {

// The fast path looks up the next kTableBits bits from the root in a table of
// the whole symbols those bits complete. Everything else (codes longer than
// the table, bad indices, the last bytes of input, the last symbols of the
// track, short tracks) goes through the plain walk, which consumes one bit per
// step and so always ends.
//
// One lookup cannot start before the previous one has said how many bits it
// took, so a single decoder is bound by that chain. A second lane therefore
// decodes the next stretch of input at the same time, guessing that a code
// starts at its first byte. When the exact lane gets there it walks code by
// code until it stands where the second lane also stood; from there on both
// decoded the same codes, and the second lane's symbols are taken. Huffman
// codes fall into step after a few symbols; when they do not, the second
// lane's work is dropped, and after a few such rounds it is no longer tried.

constexpr int kRoot = 510;
constexpr int kLeaves = 256;
constexpr unsigned kTableBits = 12;
constexpr unsigned kMaxSyms = 3;  // symbols one lookup can give
constexpr unsigned kLookupsPerRefill = 56 / kTableBits;
constexpr unsigned kGroup = kLookupsPerRefill * kMaxSyms;  // symbols one refill can give
constexpr std::size_t kTableMinInput = 4096;               // below this, the plain walk is as quick
constexpr std::size_t kSlack = 32;                         // room for one group past a full piece

constexpr std::size_t kLaneBytes = 4096;  // input of each lane per round
constexpr int kMaxCatchUp = 256;          // codes the exact lane walks looking for the other
constexpr int kMaxMisses = 8;             // rounds whose lanes never met, before giving up on them
// Symbols one round can give: both lanes' bits, the catch-up and some margin.
constexpr std::int64_t kRoundMax = 16 * static_cast<std::int64_t>(kLaneBytes) + 1024;

inline bool inTree(std::int32_t index) {
    return static_cast<std::uint32_t>(index) < kAudioTreeNodes;
}

// step[i]: the bits the symbols of index i take in bits 0..5 (usable as a shift
// count as it is) and their number in bits 6..7; 0 sends the decoder to the
// plain walk. syms[i]: the symbols, first in the lowest byte. The chain only
// touches the small step table.
struct Table {
    std::vector<std::uint8_t> step = std::vector<std::uint8_t>(std::size_t{1} << kTableBits);
    std::vector<std::uint32_t> syms = std::vector<std::uint32_t>(std::size_t{1} << kTableBits);

    explicit Table(const HuffmanTree& tree) { fill(tree, 0, 0, kRoot, 0, 0, 0); }

private:
    // Fills the entries of all indices that start with the `depth` bits of
    // `prefix`, the walk having reached `node` with `nsym` symbols in `used` bits.
    void fill(const HuffmanTree& tree, unsigned depth, std::uint32_t prefix, int node, std::uint32_t s, unsigned nsym,
              unsigned used) {
        if (depth == kTableBits || nsym == kMaxSyms) return put(depth, prefix, s, nsym, used);
        for (std::uint32_t bit = 0; bit < 2; ++bit) {
            const std::uint32_t p = prefix << 1 | bit;
            const std::int32_t next = tree.child[bit][node];
            if (!inTree(next))  // the walk stops here: keep what came before
                put(depth + 1, p, s, nsym, used);
            else if (next < kLeaves)
                fill(tree, depth + 1, p, kRoot, s | static_cast<std::uint32_t>(next) << (8 * nsym), nsym + 1,
                     depth + 1);
            else fill(tree, depth + 1, p, next, s, nsym, used);
        }
    }
    void put(unsigned depth, std::uint32_t prefix, std::uint32_t s, unsigned nsym, unsigned used) {
        const auto first = static_cast<std::ptrdiff_t>(std::size_t{prefix} << (kTableBits - depth));
        const std::size_t width = std::size_t{1} << (kTableBits - depth);
        std::fill_n(step.begin() + first, width, static_cast<std::uint8_t>(used | nsym << 6));
        std::fill_n(syms.begin() + first, width, s);
    }
};

inline std::uint64_t loadBE64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// The bit reader's state: the top `count` bits of `bits` are the next input
// bits; whatever lies below them is either zero or the input that follows.
// `next` is the first byte not yet taken into the count.
struct BitState {
    std::uint64_t bits;
    unsigned count;
    const std::uint8_t* next;
};

constexpr int kEnd = -1;  // the input ended before a leaf
constexpr int kBad = -2;  // a child index outside the tree

struct Walk {
    BitState state;
    int symbol;  // a leaf, kEnd or kBad
    int node = 0, bit = 0;
    std::int32_t index = 0;  // with kBad: the node, the bit and the index found
};

// One code from the root, bit by bit. State goes in and out by value so that
// the caller's registers stay its own.
[[gnu::noinline]] Walk walkOne(const HuffmanTree& tree, BitState s, const std::uint8_t* end) {
    int node = kRoot;
    for (;;) {
        if (s.count == 0) {
            if (s.next == end) return {s, kEnd};
            s.bits = std::uint64_t{*s.next++} << 56;
            s.count = 8;
        }
        const int bit = static_cast<int>(s.bits >> 63);
        s.bits <<= 1;
        --s.count;
        const std::int32_t next = tree.child[bit][node];
        if (!inTree(next)) return {s, kBad, node, bit, next};
        node = next;
        if (node < kLeaves) return {s, node};
    }
}

[[noreturn]] void badChild(const Walk& w) {
    throw FormatError("audio chunk: Huffman node " + std::to_string(w.node) + " has " + std::to_string(w.bit) +
                      "-child " + std::to_string(w.index) + ", outside the tree (0 to 510)");
}

// A table decoder: its bits and where its symbols go.
struct Lane {
    std::uint64_t bits = 0;
    unsigned count = 0;
    const std::uint8_t* next = nullptr;
    std::uint8_t* out = nullptr;

    BitState state() const { return {bits, count, next}; }
    void set(const BitState& s) {
        bits = s.bits;
        count = s.count;
        next = s.next;
    }
    // Bit position from `origin`, which lies at or before next.
    std::int64_t at(const std::uint8_t* origin) const { return 8 * (next - origin) - static_cast<std::int64_t>(count); }
};

// Refills and makes up to kLookupsPerRefill lookups. False when an index needs
// the plain walk; the lane then stands at the start of that code. Needs 8
// readable bytes at next.
[[gnu::always_inline]] inline bool tableGroup(Lane& l, const std::uint8_t* step, const std::uint32_t* syms) {
    l.bits |= loadBE64(l.next) >> l.count;  // at least 56 bits after this
    l.next += (63 - l.count) >> 3;
    l.count |= 56;
    for (unsigned j = 0; j < kLookupsPerRefill; ++j) {
        const std::size_t index = l.bits >> (64 - kTableBits);
        const unsigned e = step[index];
        if (e == 0) return false;
        std::memcpy(l.out, &syms[index], 4);  // bytes past the symbols are overwritten later
        l.out += e >> 6;
        l.bits <<= (e & 63);
        l.count -= e & 63;
    }
    return true;
}

class HuffmanDecoder {
public:
    HuffmanDecoder(const HuffmanTree& tree, AudioOutput& out) : tree_(tree), out_(out), buf_(kAudioPiece + kSlack) {}

    void run(Bytes code, std::int64_t total);

private:
    // Writes the first full piece and keeps what was decoded past it.
    std::size_t flushPiece(std::size_t k) {
        out_.write(buf_.data(), kAudioPiece);
        out_.step(++position_);
        std::memmove(buf_.data(), buf_.data() + kAudioPiece, k - kAudioPiece);
        return k - kAudioPiece;
    }

    const HuffmanTree& tree_;
    AudioOutput& out_;
    std::vector<std::uint8_t> buf_;  // the piece being filled, plus slack
    int position_ = 0;
};

void HuffmanDecoder::run(Bytes code, std::int64_t total) {
    std::uint8_t* const buf = buf_.data();
    const std::uint8_t* const begin = code.data();
    const std::uint8_t* const end = begin + code.size();
    std::int64_t remaining = total;
    Lane a;  // the exact decoder; its symbols go straight into the piece
    a.next = begin;
    a.out = buf;

    // A full piece is written at once unless it ends the track.
    const auto cut = [&]() __attribute__((always_inline)) {
        const auto k = static_cast<std::size_t>(a.out - buf);
        if (k >= kAudioPiece && (k > kAudioPiece || remaining > 0)) a.out = buf + flushPiece(k);
    };
    const auto walk = [&]() __attribute__((always_inline)) {  // false: the input has ended
        const Walk w = walkOne(tree_, a.state(), end);
        a.set(w.state);
        if (w.symbol == kEnd) return false;
        if (w.symbol == kBad) badChild(w);
        *a.out++ = static_cast<std::uint8_t>(w.symbol);
        --remaining;
        cut();
        return true;
    };

    if (code.size() >= kTableMinInput && remaining >= kGroup) {
        const Table table(tree_);
        const std::uint8_t* const step = table.step.data();
        const std::uint32_t* const syms = table.syms.data();
        // With remaining >= kGroup a group cannot pass the count, and a group
        // that stops early leaves room for the walk after it.
        const auto group = [&]() __attribute__((always_inline)) {  // false: the input has ended
            std::uint8_t* const from = a.out;
            const bool whole = tableGroup(a, step, syms);
            remaining -= a.out - from;
            cut();
            return whole || walk();
        };

        std::vector<std::uint8_t> laneOut(8 * kLaneBytes + 256);
        struct Mark {
            std::uint32_t at, out;  // the second lane's bit position from its start, and its output
        };
        std::vector<Mark> marks(2 * kLaneBytes + 64);
        int misses = 0;
        bool ended = false;
        while (!ended && misses < kMaxMisses && remaining >= kRoundMax &&
               end - a.next >= static_cast<std::ptrdiff_t>(2 * kLaneBytes + 64)) {
            const std::uint8_t* const bStart = a.next + kLaneBytes;
            const std::uint8_t* const bStop = bStart + kLaneBytes;
            Lane b;
            b.next = bStart;
            b.out = laneOut.data();
            std::size_t nm = 0;
            marks[nm++] = {0, 0};
            const auto bGroup = [&]() __attribute__((always_inline)) {  // false: lane b is done
                const bool whole = tableGroup(b, step, syms);
                marks[nm++] = {static_cast<std::uint32_t>(b.at(bStart)),
                               static_cast<std::uint32_t>(b.out - laneOut.data())};
                return whole && b.next < bStop;
            };
            bool aOn = true, bOn = true;
            while (aOn && bOn) {  // interleaved: two independent chains
                ended = !group();
                aOn = !ended && a.next < bStart && remaining >= kGroup;
                bOn = bGroup();
            }
            while (aOn) {
                ended = !group();
                aOn = !ended && a.next < bStart && remaining >= kGroup;
            }
            while (bOn) bOn = bGroup();
            if (ended) break;

            // Walk the exact lane on until it stands where lane b stood.
            std::size_t j = 0;
            bool met = false;
            for (int walked = 0;; ++walked) {
                const std::int64_t at = a.at(bStart);
                while (j < nm && marks[j].at < at) ++j;
                if (j == nm) break;
                if (marks[j].at == at) {
                    met = true;
                    break;
                }
                if (walked == kMaxCatchUp || remaining == 0 || !walk()) break;
            }
            if (!met) {
                ++misses;
                continue;
            }
            // Lane b's symbols from there on are the track's. kRoundMax keeps
            // them short of the count; should they reach it, a stays exact.
            const std::uint8_t* p = laneOut.data() + marks[j].out;
            std::size_t n = static_cast<std::size_t>(b.out - p);
            if (static_cast<std::int64_t>(n) >= remaining) continue;
            while (n > 0) {  // the piece is never full here: some of the count is left
                const std::size_t take = std::min(n, kAudioPiece - static_cast<std::size_t>(a.out - buf));
                std::memcpy(a.out, p, take);
                a.out += take;
                remaining -= static_cast<std::int64_t>(take);
                p += take;
                n -= take;
                cut();
            }
            a.set(b.state());
        }
        // One lane, near the end of the track or of the input.
        while (!ended && end - a.next >= 8 && remaining >= kGroup) ended = !group();
    }
    // The last symbols and the last bytes of input, one code at a time.
    while (remaining > 0 && walk()) {
    }
    out_.write(buf, static_cast<std::size_t>(a.out - buf));
}

}  // namespace

void decodeHuffman(const HuffmanTree& tree, Bytes code, std::int64_t total, AudioOutput& out) {
    HuffmanDecoder(tree, out).run(code, total);
}

}  // namespace rec::detail
