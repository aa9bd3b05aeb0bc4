#pragma once
// Pictures the browser build decodes in JavaScript (JPEG with jpeg-js, PNG with
// fast-png): the decoder keeps its result until the library has made room for
// it, then writes it as 0xAARRGGBB pixels.
#include <string>

#include "format/byte_reader.h"
#include "format/image.h"

namespace web {

enum class PictureKind { Jpeg = 0, Png = 1 };

// Decodes `file`; pictures wider than maxWidth or higher than maxHeight are
// refused. On failure `out` is left as it was and `error` says why.
bool decodeInBrowser(PictureKind kind, rec::Bytes file, int maxWidth, int maxHeight, rec::Image& out,
                     std::string& error);

}  // namespace web
