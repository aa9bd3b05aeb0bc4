// Writes, as JSON, zlib streams the block codec and the audio chunks may meet,
// well formed and malformed, each with the desktop library's verdict: the bytes
// kept, or -1 when refused. The browser player's test runs the same streams
// through its WebAssembly build (zlib compiled for the page) and expects the same.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/block_inflate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes deflate(const Bytes& data, int level = 6) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

// Screen-like data: runs and a little noise, so the stream has dynamic codes,
// long matches and literals.
Bytes screenBytes(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = (i / 97) % 3 == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(i / 300);
    }
    return b;
}

std::string hex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t v : b) s += digits[v >> 4], s += digits[v & 15];
    return s;
}

bool first = true;

void emit(const std::string& name, const Bytes& stream, std::uint64_t length, std::uint64_t keep) {
    rec::detail::Inflated out;
    const bool ok = rec::detail::inflateLikeUncompress(rec::Bytes(stream.data(), stream.size()), length, keep, out);
    std::printf("%s\n  {\"name\": \"%s\", \"stream\": \"%s\", \"length\": %llu, \"keep\": %llu, \"kept\": %lld}",
                first ? "" : ",", name.c_str(), hex(stream).c_str(), static_cast<unsigned long long>(length),
                static_cast<unsigned long long>(keep), ok ? static_cast<long long>(out.kept) : -1LL);
    first = false;
}

}  // namespace

int main() {
    const Bytes data = screenBytes(20000, 7);
    const Bytes good = deflate(data);
    const std::uint64_t n = data.size();
    std::printf("[");
    emit("whole", good, n, n);
    emit("length one short", good, n - 1, n);
    emit("length to spare", good, n + 1000, n + 1000);
    emit("kept in part", good, n, 4096);
    emit("stored blocks", deflate(data, 0), n, n);
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    emit("bytes after the end", trailing, n, n);
    emit("empty", {}, n, n);
    for (std::size_t cut : {1u, 2u, 5u, 100u}) {
        emit("cut " + std::to_string(cut) + " short", Bytes(good.begin(), good.end() - static_cast<long>(cut)), n, n);
    }
    Bytes badCheck = good;
    badCheck.back() ^= 1;
    emit("bad checksum", badCheck, n, n);
    const std::pair<const char*, Bytes> headers[] = {
        {"header check bits wrong", {0x78, 0x9d}},
        {"method not deflate", {0x77, 0x9c}},
        {"window over 32K", {0x88, 0x98}},
        {"preset dictionary", {0x78, 0xbb}},
    };
    for (const auto& [name, header] : headers) {
        Bytes b = good;
        b[0] = header[0], b[1] = header[1];
        emit(name, b, n, n);
    }
    emit("block type 3", {0x78, 0x9c, 0x07, 0x00}, 100, 100);
    emit("stored length and its complement differ", {0x78, 0x9c, 0x01, 0x05, 0x00, 0xfa, 0xfe, 1, 2, 3, 4, 5}, 100,
         100);
    // A distance before the start of the output: fixed codes, literal 'a', then
    // a match of length 3 at distance 2 (only one byte exists).
    emit("distance too far back", {0x78, 0x9c, 0x4b, 0x04, 0x02, 0x00}, 100, 100);
    // Far more output than the buffer: refused without keeping it.
    const Bytes zeros(4 << 20, 0);
    emit("inflates past the buffer", deflate(zeros, 9), 1 << 20, 1 << 20);
    emit("audio chunk limit", deflate(Bytes(125001, 9)), 125000, 125000);
    // Single-byte damage all through a stream with dynamic codes.
    std::uint32_t seed = 1;
    for (int i = 0; i < 120; ++i) {
        seed = seed * 1664525u + 1013904223u;
        Bytes b = good;
        const std::size_t at = 2 + (seed >> 8) % (b.size() - 6);
        b[at] ^= static_cast<std::uint8_t>(1u << (seed & 7));
        emit("bit " + std::to_string(seed & 7) + " of byte " + std::to_string(at), b, n, n);
    }
    std::printf("\n]\n");
    return 0;
}
