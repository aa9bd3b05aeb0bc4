#pragma once
// Decoding one picture payload by the section's image coding: 0 JPEG, 1 to 3 the
// block codec. A negative coding carries payloads that are read and not drawn.
#include <cstdint>

#include "format/block_codec.h"
#include "format/image.h"

namespace rec {

// Decodes `payload` for a rectangle of width x height. On failure `out` is left
// as it was and the result carries the message the player shows.
PictureDecode decodePayload(Bytes payload, std::int32_t imageCoding, std::int32_t width, std::int32_t height,
                            Image& out);

}  // namespace rec
