#include "format/audio_huffman.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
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
// took, so a single decoder is bound by that chain. Other lanes therefore
// decode the next stretches of input at the same time, each guessing that a
// code starts at its first byte. When the exact lane gets to a stretch it
// walks code by code until it stands where that stretch's lane also stood;
// from there on both decoded the same codes, so that lane's symbols are taken
// and the exact lane goes on from where it stopped. Huffman codes fall into
// step after a few symbols; when they do not, the other lanes' work is
// dropped, and after a few such rounds they are no longer tried.

constexpr int kRoot = 510;
constexpr int kLeaves = 256;
constexpr unsigned kTableBits = 11;
constexpr unsigned kMaxSyms = 3;  // symbols one lookup can give
constexpr unsigned kLookupsPerRefill = 56 / kTableBits;
static_assert(kLookupsPerRefill * kTableBits < 64, "a group's bits are added up in 6 bits");
constexpr unsigned kGroup = kLookupsPerRefill * kMaxSyms;  // symbols one refill can give
constexpr std::size_t kTableMinInput = 4096;               // below this, the plain walk is as quick
constexpr std::size_t kSlack = 32;                         // room for one group past a full piece

constexpr int kLanes = 3;                 // the exact lane and the ones ahead of it
constexpr std::size_t kLaneBytes = 8192;  // input of each lane per round
constexpr int kMaxCatchUp = 256;          // codes the exact lane walks looking for the next lane
constexpr int kMaxMisses = 8;             // rounds whose lanes never met, before giving up on them
// Symbols one round can give: every lane's bits (8 symbols a byte at most),
// the catch-ups and some margin.
constexpr std::int64_t kRoundMax = kLanes * (8 * static_cast<std::int64_t>(kLaneBytes) + kMaxCatchUp + 512);
constexpr std::size_t kLaneOut = 8 * kLaneBytes + 256;  // a lane's symbols, one group past its stretch
// A lane's marks: one a group from the start of its stretch, where the exact
// lane meets it (within kMaxCatchUp codes, a group taking kLookupsPerRefill at
// most), and none after them.
constexpr std::size_t kLaneMarks = 2 * kMaxCatchUp / kLookupsPerRefill + 16;

inline bool inTree(std::int32_t index) {
    return static_cast<std::uint32_t>(index) < kAudioTreeNodes;
}

// One entry per index: the symbols in bits 0..23 (first in the lowest byte),
// the bits they take in bits 24..29 and their number in bits 30..31. An entry
// is stored as it is, 4 bytes at the output, which advances by the number, so
// the top byte is overwritten by what follows. 0 sends the decoder to the plain
// walk, and costs nothing if taken: it neither moves nor writes anything kept.
// A table of one symbol an entry steps code by code.
struct Table {
    std::vector<std::uint32_t> entry = std::vector<std::uint32_t>(std::size_t{1} << kTableBits);

    explicit Table(const HuffmanTree& tree, unsigned maxSyms = kMaxSyms) : maxSyms_(maxSyms) {
        fill(tree, 0, 0, kRoot, 0, 0, 0);
    }

private:
    unsigned maxSyms_;

    // Fills the entries of all indices that start with the `depth` bits of
    // `prefix`, the walk having reached `node` with `nsym` symbols in `used` bits.
    void fill(const HuffmanTree& tree, unsigned depth, std::uint32_t prefix, int node, std::uint32_t s, unsigned nsym,
              unsigned used) {
        if (depth == kTableBits || nsym == maxSyms_) return put(depth, prefix, s, nsym, used);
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
        std::fill_n(entry.begin() + first, width, nsym == 0 ? 0 : s | used << 24 | nsym << 30);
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

// Refills without a branch: at least 56 bits after this. Needs 8 readable
// bytes at next.
[[gnu::always_inline]] inline void refill(Lane& l) {
    l.bits |= loadBE64(l.next) >> l.count;
    l.next += (63 - l.count) >> 3;
    l.count |= 56;
}

// One lookup; returns the entry, 0 when the index needs the plain walk (the
// lane then stands at the start of that code, and further lookups change
// nothing). `taken` adds up the entries' top bytes: the bits taken in its low
// 6 bits (a group takes at most 56), which settle() takes once per group.
[[gnu::always_inline]] inline std::uint32_t lookup(Lane& l, std::uint32_t& taken, const std::uint32_t* table) {
    const std::uint32_t e = table[l.bits >> (64 - kTableBits)];
    std::memcpy(l.out, &e, 4);  // the bytes past the symbols are overwritten later
    l.out += e >> 30;
    l.bits <<= (e >> 24) & 63;
    taken += e >> 24;
#if defined(__x86_64__) || defined(__aarch64__)
    asm("" : "+r"(taken));  // added here: GCC would keep every term in memory until the end
#endif
    return e;
}
[[gnu::always_inline]] inline void settle(Lane& l, std::uint32_t taken) {
    l.count -= taken & 63;
}

// A refill and kLookupsPerRefill lookups; false when an index needs the plain walk.
[[gnu::always_inline]] inline bool tableGroup(Lane& l, const std::uint32_t* table) {
    refill(l);
    std::uint32_t e = 0, taken = 0;
#pragma GCC unroll 8
    for (unsigned j = 0; j < kLookupsPerRefill; ++j) e = lookup(l, taken, table);
    settle(l, taken);
    return e != 0;
}

// Where a lane stood after each of its groups.
struct Mark {
    const std::uint8_t* next;
    std::uint8_t* out;
    unsigned count;
};

// One lane of a round: its stretch of input and, for the lanes ahead, where it
// stood after each group.
struct RoundLane {
    Lane lane;
    const std::uint8_t* start;
    const std::uint8_t* stop;
    Mark* marks = nullptr;  // none for the exact lane
    std::size_t nm = 0;

    std::int64_t at(std::size_t j) const {
        return 8 * (marks[j].next - start) - static_cast<std::int64_t>(marks[j].count);
    }
};

// After a group of a lane in a round: walks the code the table could not take
// (e == 0), over a few bytes past the stretch at most (a tree with a loop
// could take it to the end of the input), and marks where the lane stands.
// False once the lane has passed its stretch or cannot go on: a bad index or a
// code that long stops it at the code's start.
[[gnu::always_inline]] inline bool afterGroup(Lane& l, RoundLane& r, std::uint32_t e, const HuffmanTree& tree) {
    if (e == 0) [[unlikely]] {
        const Walk w = walkOne(tree, l.state(), r.stop + 16);
        if (w.symbol < 0) return false;
        l.set(w.state);
        *l.out++ = static_cast<std::uint8_t>(w.symbol);
    }
    if (r.marks && r.nm < kLaneMarks) r.marks[r.nm++] = {l.next, l.out, l.count};
    return l.next < r.stop;
}

// Runs the lanes of a round: while they all go, one lookup of each in turn
// (their chains are independent, so the processor overlaps them), then each to
// its end. The lanes are copied in and out so that they live in registers.
[[gnu::noinline]] void runRound(RoundLane (&lanes)[kLanes], const std::uint32_t* __restrict table,
                                const HuffmanTree& tree) {
    static_assert(kLanes == 3);
    RoundLane &r0 = lanes[0], &r1 = lanes[1], &r2 = lanes[2];
    Lane l0 = r0.lane, l1 = r1.lane, l2 = r2.lane;
    bool on0 = true, on1 = true, on2 = true;
    while (on0 && on1 && on2) {
        std::uint32_t e0, e1, e2;
        // Groups while they all go, marking where the lanes ahead stand while
        // their marks have room, and after that without a store.
        const auto groups = [&](auto marking) __attribute__((always_inline)) {
            Mark *m1 = r1.marks + r1.nm, *m2 = r2.marks + r2.nm;
            Mark *const full1 = r1.marks + kLaneMarks - 1, *const full2 = r2.marks + kLaneMarks - 1;
            bool go;
            do {
                refill(l0), refill(l1), refill(l2);
                std::uint32_t t0 = 0, t1 = 0, t2 = 0;
#pragma GCC unroll 8
                for (unsigned j = 0; j < kLookupsPerRefill; ++j)
                    e0 = lookup(l0, t0, table), e1 = lookup(l1, t1, table), e2 = lookup(l2, t2, table);
                settle(l0, t0), settle(l1, t1), settle(l2, t2);
                go =
                    (e0 != 0) & (e1 != 0) & (e2 != 0) & (l0.next < r0.stop) & (l1.next < r1.stop) & (l2.next < r2.stop);
                if constexpr (decltype(marking)::value) {
                    *m1++ = {l1.next, l1.out, l1.count};
                    *m2++ = {l2.next, l2.out, l2.count};
                    go &= (m1 < full1) & (m2 < full2);
                }
            } while (go);
            r1.nm = static_cast<std::size_t>(m1 - r1.marks);
            r2.nm = static_cast<std::size_t>(m2 - r2.marks);
        };
        if (r1.nm < kLaneMarks - 1 && r2.nm < kLaneMarks - 1) groups(std::true_type{});
        else groups(std::false_type{});
        // The lanes' last marks stand at the start of a code the walk is to
        // take, or after their last group: both are where they stood.
        on0 = afterGroup(l0, r0, e0, tree);
        on1 = afterGroup(l1, r1, e1, tree);
        on2 = afterGroup(l2, r2, e2, tree);
    }
    const auto finish = [&](Lane & l, RoundLane & r, bool on) __attribute__((always_inline)) {
        while (on) on = afterGroup(l, r, tableGroup(l, table) ? 1 : 0, tree);
        r.lane = l;
    };
    finish(l0, r0, on0);
    finish(l1, r1, on1);
    finish(l2, r2, on2);
}

class HuffmanDecoder {
public:
    HuffmanDecoder(const HuffmanTree& tree, AudioOutput& out)
        : tree_(tree), out_(out), buf_(new std::uint8_t[kAudioPiece + kSlack]) {}

    void run(Bytes code, std::int64_t total);

private:
    // Writes the full pieces before `end` and keeps what was decoded past them;
    // a piece that ends the track waits for the end. Returns the new end.
    std::uint8_t* flushPieces(std::uint8_t* end, std::int64_t remaining) {
        std::uint8_t* p = buf_.get();
        while (end - p > static_cast<std::ptrdiff_t>(kAudioPiece) ||
               (end - p == static_cast<std::ptrdiff_t>(kAudioPiece) && remaining > 0)) {
            out_.write(p, kAudioPiece);
            out_.step(++position_);
            p += kAudioPiece;
        }
        std::memmove(buf_.get(), p, static_cast<std::size_t>(end - p));
        return buf_.get() + (end - p);
    }

    const HuffmanTree& tree_;
    AudioOutput& out_;
    // What is not yet written: less than a piece between steps. Room for a
    // round of the lanes is made when they first run; the buffers are left
    // uninitialised, since most tracks are short and each byte is written
    // before it is read.
    std::unique_ptr<std::uint8_t[]> buf_;
    int position_ = 0;
};

void HuffmanDecoder::run(Bytes code, std::int64_t total) {
    std::uint8_t* buf = buf_.get();
    const std::uint8_t* const begin = code.data();
    const std::uint8_t* const end = begin + code.size();
    std::int64_t remaining = total;
    Lane a;  // the exact decoder; its symbols go straight into buf
    a.next = begin;
    a.out = buf;

    // Full pieces are written at once unless one ends the track.
    const auto cut = [&]() __attribute__((always_inline)) {
        if (a.out - buf >= static_cast<std::ptrdiff_t>(kAudioPiece)) a.out = flushPieces(a.out, remaining);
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
        const Table t(tree_), single(tree_, 1);
        const std::uint32_t* const table = t.entry.data();
        // One code, as walk() takes it, by the table where it can. Needs 8
        // readable bytes at a.next.
        const auto step = [&]() __attribute__((always_inline)) {  // false: the input has ended
            refill(a);
            const std::uint32_t e = single.entry[a.bits >> (64 - kTableBits)];
            if (e == 0) return walk();
            *a.out++ = static_cast<std::uint8_t>(e);
            a.bits <<= (e >> 24) & 63;
            a.count -= (e >> 24) & 63;
            --remaining;
            cut();
            return true;
        };
        // With remaining >= kGroup a group cannot pass the count, and a group
        // that stops early leaves room for the walk after it.
        const auto group = [&]() __attribute__((always_inline)) {  // false: the input has ended
            std::uint8_t* const from = a.out;
            const bool whole = tableGroup(a, table);
            remaining -= a.out - from;
            cut();
            return whole || walk();
        };

        // The lanes ahead: their symbols and where they stood; made, with room
        // in buf for a round, when the lanes first run.
        std::unique_ptr<std::uint8_t[]> aheadOut;
        std::unique_ptr<Mark[]> aheadMarks;
        int misses = 0;
        bool ended = false;
        while (!ended && misses < kMaxMisses && remaining >= kRoundMax &&
               end - a.next >= static_cast<std::ptrdiff_t>(kLanes * kLaneBytes + 64)) {
            if (!aheadOut) {
                std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[kAudioPiece + kRoundMax + kSlack]);
                std::memcpy(bigger.get(), buf, static_cast<std::size_t>(a.out - buf));
                a.out = bigger.get() + (a.out - buf);
                buf_ = std::move(bigger);
                buf = buf_.get();
                aheadOut.reset(new std::uint8_t[(kLanes - 1) * kLaneOut]);
                aheadMarks.reset(new Mark[(kLanes - 1) * kLaneMarks]);
            }
            RoundLane lanes[kLanes];
            lanes[0] = {a, a.next, a.next + kLaneBytes};
            for (std::size_t k = 1; k < kLanes; ++k) {
                RoundLane& l = lanes[k];
                l.start = lanes[k - 1].stop;
                l.stop = l.start + kLaneBytes;
                l.lane.next = l.start;
                l.lane.out = aheadOut.get() + (k - 1) * kLaneOut;
                l.marks = aheadMarks.get() + (k - 1) * kLaneMarks;
                l.marks[l.nm++] = {l.lane.next, l.lane.out, 0};
            }
            runRound(lanes, table, tree_);
            remaining -= lanes[0].lane.out - a.out;
            a = lanes[0].lane;
            cut();

            for (std::size_t k = 1; k < kLanes; ++k) {
                const RoundLane& l = lanes[k];
                // Walk the exact lane on until it stands where lane l stood.
                // Should the exact lane have stopped at a bad index, this is
                // where the error is thrown.
                std::size_t j = 0;
                bool met = false;
                for (int walked = 0;; ++walked) {
                    const std::int64_t at = a.at(l.start);
                    while (j < l.nm && l.at(j) < at) ++j;
                    if (j == l.nm) break;
                    if (l.at(j) == at) {
                        met = true;
                        break;
                    }
                    if (walked == kMaxCatchUp || remaining == 0) break;
                    if (!step()) {
                        ended = true;
                        break;
                    }
                }
                if (!met) {
                    ++misses;
                    break;
                }
                // Lane l's symbols from there on are the track's. kRoundMax
                // keeps them short of the count; should they reach it, a stays
                // exact.
                const std::uint8_t* p = l.marks[j].out;
                const auto n = static_cast<std::size_t>(l.lane.out - p);
                if (static_cast<std::int64_t>(n) >= remaining) break;
                std::memcpy(a.out, p, n);
                a.out += n;
                remaining -= static_cast<std::int64_t>(n);
                a.set(l.lane.state());
                cut();
            }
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
