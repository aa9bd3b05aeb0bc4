#include "format/block_codec.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "format/block_escapes.h"
#include "format/block_inflate.h"
#include "format/block_rgb565.h"
#include "format/bmp.h"

namespace rec {
namespace {

using detail::Escapes;
using detail::WordSink;
using detail::WordStream;

PictureDecode failure(std::string message) {
    return {false, std::move(message)};
}

// Where a decoded picture goes: into target, or drawn into a picture at (x, y)
// through target.
struct Destination {
    Image& target;
    Image* picture = nullptr;
    int x = 0, y = 0;

    // Whether w x h pixels at (x, y) lie wholly inside the picture.
    bool inside(std::int32_t w, std::int32_t h) const {
        return picture && x >= 0 && y >= 0 && std::int64_t{x} + w <= picture->width &&
               std::int64_t{y} + h <= picture->height;
    }
    PictureDecode done() const {
        if (picture) drawImage(*picture, target, x, y);
        return {true, {}, target.width, target.height};
    }
};

// Loads the output of `in` as a BMP into its destination, failing as the plain
// way would: too many words first, then whatever the bitmap loader finds.
PictureDecode loadOutput(const WordStream& in, std::int64_t capacity, const Destination& to) {
    Image& target = to.target;
    const Escapes escapes = detail::findEscapes(in);
    if (escapes.outputWords > static_cast<std::uint64_t>(std::max<std::int64_t>(capacity, 0)))
        return failure(kOutputOverflowText);

    // As many words as any BMP's headers, masks and palette can take (14 + 124 +
    // 16 + 1024 bytes): the verdict on them is the same here as on all words.
    std::uint16_t head[640];
    WordSink headSink{head, std::size(head)};
    detail::replay(in, escapes, headSink);
    BmpLayout layout;
    std::string error;
    if (!readBmpHeaders(Bytes(reinterpret_cast<const std::uint8_t*>(head), headSink.size * 2), layout, error) ||
        !checkBmpRows(layout, 2 * escapes.outputWords, error))
        return failure(error);

    if (layout.isRgb565() && layout.pixelOffset % 2 == 0) {  // what recordings hold
        // Nothing can fail now: the pixels go straight into the picture drawn
        // into, or into target, whose buffer is kept when it is large enough
        // (a frame buffer decoded again).
        if (to.inside(layout.width, layout.height)) {
            const auto stride = static_cast<std::size_t>(to.picture->width);
            detail::expandRgb565Bmp(in, escapes, layout, to.picture->row(to.y) + to.x, stride);
            return {true, {}, layout.width, layout.height};
        }
        target.pixels.resize(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
        target.width = layout.width;
        target.height = layout.height;
        detail::expandRgb565Bmp(in, escapes, layout, target.pixels.data(), static_cast<std::size_t>(layout.width));
        return to.done();
    }

    // Any other bitmap goes through the loader, with the words it reads (a long
    // run of zeros after the rows is never read, so never written out).
    const std::uint64_t needed = std::max<std::uint64_t>(layout.rowsEnd(), 14 + layout.dib.tableEnd);
    std::vector<std::uint16_t> words(static_cast<std::size_t>(std::min(escapes.outputWords, (needed + 1) / 2)));
    WordSink sink{words.data(), words.size()};
    detail::replay(in, escapes, sink);
    if (!loadBmp(Bytes(reinterpret_cast<const std::uint8_t*>(words.data()), words.size() * 2), target, error))
        return failure(error);
    return to.done();
}

PictureDecode decode(Bytes payload, std::int32_t kind, std::int32_t width, std::int32_t height, const Destination& to) {
    if (kind < 1 || kind > 3)
        return failure("image coding kind " + std::to_string(kind) + " is not a block codec kind");
    const std::int64_t capacity = capacityWords(width, height);
    if (kind == 1) return loadOutput({payload.data(), payload.size() / 2, payload.size() / 2}, capacity, to);

    if (payload.size() < 4) return failure(kInflateFailedText);
    const std::int32_t unpackedSize = loadI32(payload.data());
    if (unpackedSize < 0) return failure(kInflateFailedText);
    const std::uint64_t length = std::uint64_t{static_cast<std::uint32_t>(unpackedSize)} + 1;
    // n words expand to at least (n - 1) / 4 + 1 words, so bytes past 8 x capacity
    // cannot be part of an output that fits; they only need to inflate cleanly.
    const std::uint64_t keepLimit = 8 * static_cast<std::uint64_t>(std::max<std::int64_t>(capacity, 0)) + 16;
    detail::Inflated inflated;
    if (!detail::inflateLikeUncompress(payload.subspan(4), length, keepLimit, inflated))
        return failure(kInflateFailedText);
    // The kept bytes as words, then one zero word, then the zeros up to `length`.
    // Bytes inflated past keepLimit count as zeros: the output is too long either way.
    const std::uint64_t count = length / 2;
    const std::size_t stored = static_cast<std::size_t>(std::min<std::uint64_t>(count, (inflated.kept + 1) / 2 + 1));
    return loadOutput({inflated.data.get(), stored, count}, capacity, to);
}

}  // namespace

std::int64_t capacityWords(std::int32_t width, std::int32_t height) {
    const std::int64_t rowBytes = ((std::int64_t{width} * 16 + 31) / 32) * 4;
    return (rowBytes * height + 5120) / 2;
}

bool expandWords(Bytes stream, std::int64_t maxWords, std::vector<std::uint16_t>& out) {
    const WordStream in{stream.data(), stream.size() / 2, stream.size() / 2};
    const Escapes escapes = detail::findEscapes(in);
    out.clear();
    if (escapes.outputWords > static_cast<std::uint64_t>(std::max<std::int64_t>(maxWords, 0))) return false;
    out.resize(static_cast<std::size_t>(escapes.outputWords));
    WordSink sink{out.data(), out.size()};
    detail::replay(in, escapes, sink);
    return true;
}

PictureDecode decodeBlockImage(Bytes payload, std::int32_t kind, std::int32_t width, std::int32_t height,
                               Image& target) {
    return decode(payload, kind, width, height, {target});
}

PictureDecode drawBlockImage(Bytes payload, std::int32_t kind, std::int32_t width, std::int32_t height, Image& picture,
                             int x, int y, Image& scratch) {
    return decode(payload, kind, width, height, {scratch, &picture, x, y});
}

}  // namespace rec
