// JPEG payloads in the browser build: decoded by jpeg-js in JavaScript. Its
// rounding may differ from libjpeg-turbo's by a step in a channel.
#include "format/jpeg.h"
#include "web/native/browser_image.h"

namespace rec {

bool decodeJpeg(Bytes file, Image& out, std::string& error, int maxWidth, int maxHeight) {
    return web::decodeInBrowser(web::PictureKind::Jpeg, file, maxWidth, maxHeight, out, error);
}

}  // namespace rec
