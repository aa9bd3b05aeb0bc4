/*
 * Decodes an audio chunk back into WAV bytes and passes them piece by piece to a sink. Both entry
 * points go through unpackCoded, which picks one of three decoders; these check the counts and
 * sizes in the chunk before using them and write through an AudioOutput, which also reports
 * progress. Malformed data and refused writes travel as exceptions, while a failed inflate comes
 * back as a result of -1. unpackAudio turns the exceptions into results as well, whereas
 * unpackAudioHead keeps whatever bytes arrived before the stop. Output written before a failure
 * stays in the sink.
 */
#include "format/audio_unpack.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include "format/audio_huffman.h"
#include "format/audio_output.h"
#include "format/block_inflate.h"
#include "format/format_error.h"
#include "format/mapped_file.h"

namespace rec {
namespace {

using detail::AudioOutput;

const char kInflateFailed[] = "解压缩2失败";

// Counts calls of unpackAudio; unpackAudioHead leaves it alone. Relaxed order is enough because no
// other data depends on the number.
std::atomic<std::int64_t> unpackings{0};

[[noreturn]] void malformed(const std::string& what) {
    throw FormatError("audio chunk: " + what);
}

std::string str(std::int64_t v) {
    return std::to_string(v);
}

std::int32_t readCount(Bytes chunk, std::size_t at, const std::string& what) {
    // Testing `at` first keeps the subtraction from wrapping, and subtracting avoids an at + 4
    // that could overflow.
    if (at > chunk.size() || chunk.size() - at < 4)
        malformed(what + " at offset " + str(static_cast<std::int64_t>(at)) + " is cut off (the chunk has " +
                  str(static_cast<std::int64_t>(chunk.size())) + " bytes)");
    return loadI32(chunk.data() + at);
}

std::string chunkOf(Bytes chunk) {
    return "the chunk of " + str(static_cast<std::int64_t>(chunk.size())) + " bytes";
}

// Coding 1: L, then the WAV file as it is.
AudioUnpackResult unpackStored(Bytes chunk, AudioOutput& out) {
    const std::int32_t length = readCount(chunk, 0, "stored length");
    if (length < 0) malformed("stored length " + str(length) + " is negative");
    // readCount has already proved that four bytes are there, so size() - 4 cannot wrap below
    // zero.
    if (static_cast<std::uint64_t>(length) > chunk.size() - 4)
        malformed("stored length " + str(length) + " does not fit " + chunkOf(chunk));
    const int pieces = length / static_cast<int>(kAudioPiece);
    out.begin(std::int64_t{pieces} + 1);
    const std::uint8_t* p = chunk.data() + 4;
    for (int i = 0; i < pieces; ++i, p += kAudioPiece) {
        out.write(p, kAudioPiece);
        // Steps count from 0 here and in unpackZlib, but from 1 in decodeHuffman.
        out.step(i);
    }
    // When the length is an exact multiple of kAudioPiece the rest is 0 bytes, which
    // AudioOutput::write skips without calling the sink.
    out.write(p, static_cast<std::size_t>(length) - static_cast<std::size_t>(pieces) * kAudioPiece);
    return {1, {}};
}

// Coding 2: C, then C times S and S bytes of a zlib stream.
AudioUnpackResult unpackZlib(Bytes chunk, AudioOutput& out) {
    const std::int32_t count = readCount(chunk, 0, "zlib chunk count");
    if (count < 0) malformed("zlib chunk count " + str(count) + " is negative");
    // Rejects an impossible count before any progress is reported or data inflated. A 12-byte
    // chunk has room for two sizes, (12 - 4) / 4, so a count of 3 fails here.
    if (static_cast<std::uint64_t>(count) > (chunk.size() - 4) / 4)  // every chunk needs its S
        malformed("zlib chunk count " + str(count) + " does not fit " + chunkOf(chunk));
    out.begin(std::int64_t{count} + 1);
    if (count == 0) return {1, {}};

    std::size_t at = 4;
    for (int i = 0; i < count; ++i) {
        const std::string name = "zlib chunk " + str(i);
        const std::int32_t size = readCount(chunk, at, "size of " + name);
        at += 4;
        if (size < 0) malformed(name + " size " + str(size) + " is negative");
        if (size > kAudioZlibMaxInput) malformed(name + " size " + str(size) + " is above " + str(kAudioZlibMaxInput));
        // readCount proved that the four size bytes exist, so `at` is at most chunk.size() and the
        // difference cannot wrap.
        if (static_cast<std::size_t>(size) > chunk.size() - at)
            malformed(name + " size " + str(size) + " does not fit the " +
                      str(static_cast<std::int64_t>(chunk.size() - at)) + " bytes left at offset " +
                      str(static_cast<std::int64_t>(at)));
        // As zlib's uncompress() into a buffer of kAudioZlibMaxOutput bytes.
        detail::Inflated inflated;
        // A stream that fails to inflate ends the unpacking with a result, not a FormatError;
        // chunks before it have already reached the sink.
        if (!detail::inflateLikeUncompress(chunk.subspan(at, static_cast<std::size_t>(size)), kAudioZlibMaxOutput,
                                           kAudioZlibMaxOutput, inflated))
            return {-1, kInflateFailed};
        at += static_cast<std::size_t>(size);
        out.write(inflated.data.get(), inflated.kept);
        out.step(i);
    }
    return {1, {}};
}

// Any other coding: 511 nodes, N, then the code bits, most significant first.
AudioUnpackResult unpackHuffman(Bytes chunk, AudioOutput& out) {
    if (chunk.size() < kAudioTreeBytes)
        malformed("code tree of " + str(kAudioTreeBytes) + " bytes does not fit " + chunkOf(chunk));
    detail::HuffmanTree tree;
    for (int i = 0; i < kAudioTreeNodes; ++i) {
        // A node is 16 bytes: weight, parent, `one`, `zero`. Decoding runs from the root down, so
        // the first two are skipped. Child values are copied unchecked, since decodeHuffman throws
        // when its walk meets one outside the tree.
        const std::uint8_t* node = chunk.data() + 16 * static_cast<std::size_t>(i);
        tree.child[1][i] = loadI32(node + 8);
        tree.child[0][i] = loadI32(node + 12);
    }
    const std::int32_t total = readCount(chunk, kAudioTreeBytes, "Huffman byte count");
    if (total < 0) malformed("Huffman byte count " + str(total) + " is negative");
    out.begin(total / static_cast<std::int32_t>(kAudioPiece) + 1);
    // The code bits start after the tree and the four-byte count, both already known to lie within
    // the chunk.
    detail::decodeHuffman(tree, chunk.subspan(kAudioTreeBytes + 4), total, out);
    return {1, {}};
}

AudioUnpackResult unpackCoded(Bytes chunk, std::int32_t audioCoding, AudioOutput& out) {
    if (audioCoding == 1) return unpackStored(chunk, out);
    if (audioCoding == 2) return unpackZlib(chunk, out);
    return unpackHuffman(chunk, out);
}

}  // namespace

// Returns up to `size` leading bytes of the track, fewer if it is shorter or breaks off. The
// result of unpackCoded is ignored, so a zlib chunk that fails to inflate also just ends the head.
std::vector<std::uint8_t> unpackAudioHead(Bytes chunk, std::int32_t audioCoding, std::size_t size) {
    // Takes bytes until it has enough, then stops the unpacking.
    struct Enough {};
    class Head : public AudioSink {
    public:
        explicit Head(std::size_t size) : size_(size) {}
        bool write(Bytes data) override {
            // `bytes` stays shorter than `size_` between calls, because reaching it throws, so
            // this subtraction cannot wrap. With size 10 and 8 bytes held, a piece of 5 adds 2 and
            // stops the decoder.
            const std::size_t n = std::min(data.size(), size_ - bytes.size());
            bytes.insert(bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
            if (bytes.size() >= size_) throw Enough{};
            return true;
        }
        std::vector<std::uint8_t> bytes;

    private:
        std::size_t size_;
    } head(size);
    if (size == 0) return {};
    try {
        AudioOutput out(head, nullptr);
        unpackCoded(chunk, audioCoding, out);
    } catch (const Enough&) {
    } catch (const FormatError&) {  // what came before the fault is the head
    } catch (const std::bad_alloc&) {
    }
    // `bytes` is a member, not a local variable, so without the move it would be copied.
    return std::move(head.bytes);
}

std::int64_t audioUnpackings() {
    return unpackings.load(std::memory_order_relaxed);
}

// The decoders' format errors, refused writes and failed allocations all become a -1 result with a
// message.
AudioUnpackResult unpackAudio(Bytes chunk, std::int32_t audioCoding, AudioSink& sink, const AudioProgress* progress) {
    unpackings.fetch_add(1, std::memory_order_relaxed);
    mapPagesAhead(chunk);  // read through once: a track of a mapped file costs a fault every few pages else
    try {
        AudioOutput out(sink, progress);
        return unpackCoded(chunk, audioCoding, out);
    } catch (const FormatError& e) {
        return {-1, e.what()};
    } catch (const detail::AudioWriteFailed& e) {
        return {-1,
                "audio output: writing " + str(static_cast<std::int64_t>(e.size)) + " bytes of the WAV file failed"};
    } catch (const std::bad_alloc&) {
        return {-1, "out of memory"};
    }
}

}  // namespace rec
