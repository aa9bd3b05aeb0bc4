#include "format/payload_decode.h"

#include <string>

#include "format/jpeg.h"

namespace rec {

PictureDecode decodePayload(Bytes payload, std::int32_t imageCoding, std::int32_t width, std::int32_t height,
                            Image& out) {
    if (imageCoding < 0) return {true, {}};
    if (imageCoding >= 1) return decodeBlockImage(payload, imageCoding, width, height, out);
    // A JPEG takes its own size; it may not be larger than the rectangle it belongs to.
    Image decoded;
    std::string error;
    if (!decodeJpeg(payload, decoded, error, width, height)) return {false, error};
    out = std::move(decoded);
    return {true, {}};
}

}  // namespace rec
